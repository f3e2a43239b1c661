// The per-type fuzz targets' first uses. Each runs on a record its load hooks accepted, the way
// the game first reads it: a texture's first draw, a level's build, a graph's build and first
// pass, a script's compile, a sound's first voice. The renderer and the sound system run on their
// headless backends, so the uses that need a device reach the same code as in the game.
#include "tools/fuzz/ResourceTypeTargets.h"

#include "ai/navigation/LevelNavMesh.h"
#include "ai/navigation/NavMesh.h"
#include "app/Application.h"
#include "app/CharacterPreviewPage.h"
#include "audio/AudioBus.h"
#include "audio/ReverbState.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundInstance.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "body/BodyInstance.h"
#include "body/BodyNode.h"
#include "body/BodyResource.h"
#include "core/Allocator.h"
#include "core/DataTable.h"
#include "core/Matrix.h"
#include "core/NameTable.h"
#include "core/Scheduler.h"
#include "gameobject/behavior/PlayDialog.h"
#include "physics/PhysicsWorld.h"
#include "platform/gfx/Gpu.h"
#include "platform/physics/PhysicsSystem.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "render/Material.h"
#include "render/SurfaceShader.h"
#include "render/Texture.h"
#include "render/text/Font.h"
#include "scene/CellIdList.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphDebugPages.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/Renderer.h"
#include "scene/nodes/NodeTypes.h"
#include "script/ScriptResource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The backends the tests use: the offscreen video driver, the headless adapter, no sound card.
void useHeadlessBackends()
{
    setenv("BROLKHAVEN_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A record the hooks accepted that the engine cannot use: the fault the targets look for.
[[noreturn]] void firstUseFailed(const char* what)
{
    std::fprintf(stderr, "a file its hooks accepted failed at first use: %s\n", what);
    std::abort();
}

// Graphics start-up as the game makes it, on the headless adapter, windowed at 640 x 480. A device
// error after start-up ends the game with a box that names no file; here it is marked as shown
// already, so a texture the device cannot make comes back as a failure the use can report.
void startRenderer()
{
    useHeadlessBackends();
    static fw::Application app;
    g_app = &app;
    gpu::resetHeadlessAdapter();
    DisplaySettings settings;
    settings.setAppFlag(kAppFlagWindowed, true);
    gfx::g_windowActive = true;
    gfx::init(settings, 1.0f);
    if (!gfx::g_gpuDevice)
        firstUseFailed("the headless device did not start");
    gfx::g_errorShown = true;
    // The first frame makes the frame's render target, which lives to the end. Its texture set
    // lies in low memory, which the leak checker does not scan, so a copy of the set's texture
    // pointer is kept where it looks.
    gfx::beginFrame();
    gfx::endFrame();
    static gpu::Texture* frameTarget = nullptr;
    if (gfx::g_frameRenderTarget && gfx::g_frameRenderTarget->hasSet())
        frameTarget = gfx::g_frameRenderTarget->textureSet->textures[0];
    (void)frameTarget;
}

// Each frame of the record's texture, made at load or on this first use as a material stage is.
void useTexture(gfx::TextureRecord& record)
{
    if (!gfx::createTexture(record) && record.frameCount > 0)
        firstUseFailed("the device could not make a texture");
    for (int f = 0; f <= record.frameCount; ++f)
        (void)gfx::frameTexture(record, f + 0.5f);
}

// A frame of the 640 x 480 screen under the overlay projection, around the uses that draw.
class OverlayFrame {
public:
    OverlayFrame() : begun(gfx::beginFrame())
    {
        if (!begun)
            return;
        gfx::setOrtho(0, 640, 0, 480, 1, -1);
        Matrix44 identity;
        mat44Identity(identity);
        gfx::setWorld(identity);
        gfx::setView(identity);
    }
    ~OverlayFrame()
    {
        if (begun)
            gfx::endFrame();
    }
    OverlayFrame(const OverlayFrame&) = delete;
    OverlayFrame& operator=(const OverlayFrame&) = delete;

private:
    bool begun;
};

// The first draw of a texture: a quad with the record on a material's first stage, each frame.
void drawTextured(gfx::TextureRecord& record)
{
    OverlayFrame frame;
    gfx::Material material = {};
    material.reset();
    material.setStage(0, &record, 0, 0x1001);
    material.stages[0].colourArg1 = gfx::kArgTexture;
    material.stages[0].colourOp = gfx::kOpSelectArg1;
    material.stageCount = 1;
    material.setLayerCount(1);
    material.flags = gfx::kMaterialDepthAlways | gfx::kMaterialCullNone;
    const gfx::BatchVertex vertices[4] = {
        {{0, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 1}, {0, 0}},
        {{64, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 1}, {0, 0}},
        {{0, 64, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0}, {0, 0}},
        {{64, 64, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 0}, {0, 0}},
    };
    const u16 indices[6] = {0, 1, 2, 2, 1, 3};
    for (int f = 0; f <= record.frameCount; ++f) {
        material.stages[0].frame = f32(f);
        material.bind(false);
        gfx::drawPrimitive(6, indices, 4, vertices, 0, 4, false);
    }
    material.destroyBinding();
}

void useSurface(const char*, void* data, u32)
{
    auto& record = *static_cast<gfx::TextureRecord*>(data);
    useTexture(record);
    drawTextured(record);
}

// A render item bound to the shader builds its material, which reaches every layer's texture.
void useSurfaceShader(const char*, void* data, u32)
{
    auto& shader = *static_cast<SurfaceShader*>(data);
    RenderItem item;
    item.setShader(&shader);
    item.applyMaterial();
    (void)item.isTranslucent();
    for (s32 k = 0; k < shader.layers(); ++k)
        if (gfx::TextureRecord* texture = layerTexture(shader.layer(k)))
            useTexture(*texture);
}

// The level's load: the renderer's cell table and placed meshes, then one gather from each cell.
// The renderer's start and the navigation block's load check, which the game installs at start-up.
void startLevels()
{
    startRenderer();
    installLevelNavMeshCheck();
}

// A few triangles of the mesh to start from and aim at: the first, the middle and the last.
std::vector<const NavTriangle*> probeTriangles(const NavMesh& mesh)
{
    std::vector<const NavTriangle*> picked;
    const u32 count = mesh.triangleCount();
    for (const u32 index : {0u, count / 2, count - 1})
        if (index < count)
            picked.push_back(mesh.triangleAt(u16(index)));
    return picked;
}

// The level's navigation block as the level start reads it, in a mesh of its own: the triangle under
// and nearest points on and off the mesh, searches, straight walks, slides and border floods.
void useNavMesh(void* data, u32 size)
{
    const u8* block = nullptr;
    std::size_t blockSize = 0;
    if (!findLevelNavMeshBlock(data, size, block, blockSize))
        return;
    static NavMesh mesh; // the search stamp carries over from input to input, as between levels
    if (!mesh.build(block, blockSize))
        firstUseFailed("the navigation mesh refused a block its load check accepted");
    const std::vector<const NavTriangle*> picked = probeTriangles(mesh);
    const u32 masks[] = {1u, 0xFFFFFFFFu, 0x7Fu};
    for (const NavTriangle* from : picked) {
        const Vec3 off = from->centroid + Vec3{7.5f, -3.25f, 2.0f};
        for (const u32 mask : masks) {
            (void)mesh.findContainingTriangle(from->centroid, mask);
            (void)mesh.findNearestTriangle(off, mask);
        }
        for (const NavTriangle* to : picked) {
            NavPath path;
            if (mesh.findPath(path, from, to, to->centroid, 0xFFFFFFFFu, 0xFFFFFFFFu, from->centroid)) {
                for (s32 i = 0; i <= path.count(); ++i) {
                    (void)path.sharedEdge(mesh, i);
                    (void)path.portalPoint(mesh, i);
                }
                path.advance(mesh, from, from->centroid, 0.25f, 0xFFFFFFFFu);
            }
            (void)mesh.walkSegment(from, from->centroid, to->centroid, 0.3f, 0xFFFFFFFFu);
            (void)mesh.walkSegment(from, from->centroid, off, 0.0f, 1u);
            Vec3 target = to->centroid + Vec3{0.5f, 0.5f, 0.0f};
            (void)mesh.slideTo(from, from->centroid, target, 0xFFFFFFFFu);
        }
        NavBorderHit hit;
        (void)mesh.findBorderPointNear(*from, from->centroid, 4.0f, 1u, &hit);
        (void)mesh.findBorderPointNear(*from, off, 100.0f, 0xFFFFFFFFu, &hit);
        for (int k = 0; k < 3; ++k) {
            (void)mesh.isBorderVertex(*from, k, 1u);
            (void)mesh.crossingPoint(*from, k);
        }
    }
    mesh.clear();
}

void useLevel(const char*, void* data, u32 size)
{
    Renderer renderer;
    renderer.init(static_cast<const LevelRecord*>(data), 0);
    for (u16 id = 0; id < 64; ++id) {
        zym::Cell* cell = renderer.cellTable ? renderer.cellTable->getCellById(id) : nullptr;
        if (!cell)
            break;
        renderer.gather(cell);
    }
    renderer.releaseLevel();
    useNavMesh(data, size);
}

void startNodeGraphs()
{
    registerBodyNodeType();
    registerNodeTypes();
    NodeGraph::liveLimit = 2000;
}

// The graph's build, its first pass and every node's debug page, then its teardown.
void useNodeGraph(const char*, void* data, u32)
{
    NodeGraph graph(nullptr, 0);
    if (graph.build(defaultHeapAllocators[0], static_cast<NodeGraphResource*>(data), nullptr, CellIdList(),
                    nullptr)) {
        graph.evaluate();
        for (u32 i = 0; i < graph.nodeCount(); ++i) {
            auto* page = new GraphNodePage(&graph, graph.node(i));
            page->addReference();
            page->release();
        }
    }
    graph.clear();
}

void useDataTable(const char*, void* data, u32)
{
    readDataTable(*static_cast<const DataTable*>(data));
}

void useScript(const char* name, void*, u32)
{
    loadScriptChunkForFuzz(name);
}

// 'raw ' resources hold text in the script chunk layout (the vertex programs' source among them).
void useRawText(const char*, void* data, u32)
{
    const ScriptChunk chunk = scriptChunkAt(data);
    volatile u32 sum = 0;
    for (u32 i = 0; i < chunk.size; ++i)
        sum = sum + u8(chunk.bytes[i]);
}

const char kSampleText[] = "The quick brown fox 0123456789 \xC3\xA9\xE2\x82\xAC \xEF\xBF\xBD";

void useFont(const char*, void* data, u32)
{
    const auto* font = static_cast<const Font*>(data);
    (void)Font::getTextWidth(kSampleText, font);
    (void)Font::getTextWidthN(kSampleText, 12, font);
    (void)Font::textLineHeight(font);
    for (u32 code = 0; code < 0x300; ++code)
        (void)Font::findGlyph(font, u16(code));
    (void)Font::findGlyph(font, 0xFFFF);
    if (gfx::TextureRecord* texture = Font::getTexture(font))
        useTexture(*texture);
    OverlayFrame frame;
    Font::begin2D();
    Font::setTextTransform({1.0f, 1.0f});
    (void)Font::drawText(kSampleText, {-300.0f, 0.0f}, font, 1.0f);
}

void startSound()
{
    useHeadlessBackends();
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    SoundVoices::createPool();
}

// A speaking character's jaw follows the lip data from start to end, in steps of a frame or, for a
// long line, of a 256th of it; the opening must stay a number.
void followJaw(const SoundDefinition& definition)
{
    constexpr int kSteps = 256;
    const f32 step = std::isfinite(definition.lipDuration) && definition.lipDuration / kSteps > 1.0f / 60.0f
                         ? definition.lipDuration / kSteps
                         : 1.0f / 60.0f;
    JawMotion jaw;
    for (int i = 0; i < kSteps + 2 && jaw.advance(definition, step, 1.0f); ++i)
        if (!std::isfinite(jaw.value) || jaw.value < 0.0f)
            firstUseFailed("the jaw's opening is no number or negative");
}

// A voice of the sound starts, and an instance of it plays: its samples go to the device. The jaw
// of a speaker follows its lip data.
void useSoundDefinition(const char*, void* data, u32)
{
    const SoundDefinition* definition = soundDefinition(data);
    followJaw(*definition);
    SoundVoices::startAt(nullptr, definition, 0, Vec3{0.0f, 0.0f, 0.0f}, 0.0f);
    if (SoundInstance* instance =
            SoundInstance::acquire(AudioBus::get(0), definition, false, definition->allows3D())) {
        instance->start();
        SoundInstance::updateAll();
        instance->release();
    }
}

void stopVoices()
{
    SoundVoices::destroyAll();
    SoundInstance::resetPool();
}

void useReverbPreset(const char* name, void*, u32)
{
    ReverbState::instance().setPresetByName(name);
}

// A world of its own for each input: its packfile cache points into the input's data.
std::unique_ptr<PhysicsWorld> g_physicsWorld;

void usePackfile(const char*, void* data, u32)
{
    if (!g_physicsWorld)
        g_physicsWorld = std::make_unique<PhysicsWorld>();
    if (phys::PhysicsSystem* system =
            g_physicsWorld->getPhysicsSystem(static_cast<PhysicsPackfileResource*>(data)))
        (void)PhysicsWorld::computeWorldBounds(*system, Vec3{1.0f, 1.0f, 1.0f});
}

void dropPhysicsWorld()
{
    g_physicsWorld.reset();
}

const ResourceTag kSurf = makeResourceTag("surf"), kShader = makeResourceTag("gshd");

} // namespace

// A body's first use: an instance over it, every bone and marker referred to and resolved, and the
// bones each model uses marked, then its release.
void useBody(const char*, void* data, u32)
{
    const auto* resource = static_cast<const BodyResource*>(data);
    Scheduler clock;
    BodyInstance instance;
    instance.init(resource, &clock);
    TransformRecord record;
    for (int i = 0; i < resource->markerCount; ++i)
        instance.resolveTransformRef(instance.makeTransformRef(resource->markerName(i)), record);
    for (int i = 0; i < resource->boneCount; ++i)
        instance.resolveTransformRef(instance.makeTransformRef(resource->boneName(i)), record);
    for (int m = 0; m < resource->modelCount; ++m) {
        instance.currentModel = m;
        instance.markUsedBones();
    }
    instance.release();
}

// Every track of a clip sampled over its length, before it and past it, through one cache each as
// playback does, and every value curve.
void useAnimation(const char*, void* data, u32)
{
    const auto* clip = static_cast<const Animation*>(data);
    const f32 times[] = {0.0f, 0.25f, 0.5f, 1.0f, 0.1f, 2.0f, -1.0f};
    f32 out[kPoseComponents];
    auto sampleAll = [&](const AnimTrack* track) {
        if (!track)
            return;
        u16 cache = 0;
        for (f32 t : times)
            track->sample(t * clip->length * kKeyTimesPerSecond, kPoseComponentSteps[track->firstComponent()],
                          cache, out);
    };
    for (int i = 0; i < clip->boneTrackCount; ++i)
        sampleAll(clip->boneTrack(i));
    for (int i = 0; i < clip->markerTrackCount; ++i)
        sampleAll(clip->markerTrack(i));
    Animation::sampleMarker(nullptr, clip, clip->length, out, 0, kPoseComponents);
    for (int i = 0; i < clip->valueTrackCount; ++i) {
        if (const AnimCurve* curve = clip->valueTrack(i)) {
            int cursor = -1;
            for (f32 t : times)
                (void)curve->evaluate(t * clip->length, cursor);
        }
    }
}

// The list resources' first reads, as the change-level page and the character preview make them:
// every 'levl' name in table order, every 'body' entry in table order found again by name with its
// clips.
void useListResource(const char*, void* data, u32)
{
    size_t total = 0;
    constexpr ResourceTag kLevel = makeResourceTag("levl");
    for (const NameTableEntry* entry = NameTable::nextOfType(data, nullptr, kLevel); entry;
         entry = NameTable::nextOfType(data, entry, kLevel))
        total += std::strlen(entry->name.get());
    for (const char* body : animListBodies(data)) {
        std::vector<const char*> clips;
        if (!animListClips(data, body, clips))
            firstUseFailed("a body of the list is not found by its name");
        for (const char* clip : clips)
            total += std::strlen(clip);
    }
    (void)total;
}

const std::vector<ResourceFuzzTarget>& resourceFuzzTargets()
{
    static const std::vector<ResourceFuzzTarget> targets = {
        {"surf", kSurf, {}, startRenderer, useSurface, nullptr},
        {"gshd", kShader, {kSurf}, startRenderer, useSurfaceShader, nullptr},
        {"levl",
         makeResourceTag("levl"),
         {makeResourceTag("node"), kShader, kSurf},
         startLevels,
         useLevel,
         nullptr},
        {"node", makeResourceTag("node"), {}, startNodeGraphs, useNodeGraph, nullptr},
        {"tabl", kDataTableTag, {}, nullptr, useDataTable, nullptr},
        {"lua", makeResourceTag("lua!"), {}, nullptr, useScript, nullptr},
        {"raw", makeResourceTag("raw "), {}, nullptr, useRawText, nullptr},
        {"font", makeResourceTag("font"), {}, startRenderer, useFont, nullptr},
        {"wave", kSoundDefinitionTag, {}, startSound, useSoundDefinition, stopVoices},
        // Music records are read from the file's stream only as they play.
        {"musc", makeResourceTag("musc"), {makeResourceTag("mdat")}, nullptr, nullptr, nullptr},
        {"rvbw", makeResourceTag("rvbw"), {}, nullptr, useReverbPreset, nullptr},
        {"hkx", makeResourceTag("hkx "), {}, nullptr, usePackfile, dropPhysicsWorld},
        {"body", makeResourceTag("body"), {}, nullptr, useBody, nullptr},
        {"banm", makeResourceTag("banm"), {}, nullptr, useAnimation, nullptr},
        {"minf", makeResourceTag("minf"), {}, nullptr, useListResource, nullptr},
    };
    return targets;
}

const ResourceFuzzTarget* findResourceFuzzTarget(const char* name)
{
    for (const ResourceFuzzTarget& target : resourceFuzzTargets())
        if (std::strcmp(target.name, name) == 0)
            return &target;
    return nullptr;
}
