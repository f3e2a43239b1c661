// The whole frame: the sample level, as `make data` builds it, run headless for a fixed number of
// frames once it has loaded, with the CPU time the main thread spends in each frame on the update
// (the whole frame pass before the render hook: the frame scheduler, the pre-update, the fixed
// steps, the frame update) and on the draw submission (the render hook, the present included),
// each as a share of the 60 Hz frame budget. Headless, the GPU is a software rasteriser whose own
// threads do the drawing; only the main thread's time counts. Beside it the same for an empty
// level, one bare room with a camera and a start spot: the floor of the frame machinery. As later
// work adds objects to the sample, the difference shows what they cost.
//
// The game's one application object and its subsystems live for the process, so each level runs
// in a child process of its own, in a folder that holds the sample data and the empty level.
#include "app/EntryPoint.h"
#include "app/FrameworkOptions.h"
#include "app/GameApplication.h"
#include "bench/RatioSummary.h"
#include "core/DebugOption.h"
#include "render/Frame.h"
#include "tools/resbuild/Manifest.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kSettleFrames = 60;     // after the level has loaded, before the measured frames
constexpr int kMeasuredFrames = 600;  // ten seconds of the game
constexpr int kFrameBackstop = 20000; // ends a run whose level never loads
constexpr double kFrameBudget = 1.0 / 60.0;
// The update and the draw submission of a frame of the sample together within the frame budget.
constexpr double kFrameShareGoal = 1.0;

const char* const kSampleBuild = BROLKHAVEN_SAMPLE_BUILD;

// The empty level: one cell with nothing in it, the camera and the player's start spot.
const char* const kEmptyLevelManifest = R"(return {
    { name = "levels/empty", type = "levl", graph = "levels/empty/graph", cells = { { name = "room" } } },
    { name = "levels/empty/graph", type = "node", graph = "empty",
      nodes = {
          { name = "camera place", type = "transform",
            values = { translateY = -10, translateZ = 2, rotateX = math.pi / 2 } },
          { name = "camera", type = "camera", parent = "camera place", cells = { 0 },
            values = { enable = 1, followPlayer = 0, fov = math.rad(60) } },
          { name = "startspot", type = "locator", cells = { 0 } },
      } },
    { name = "levels/empty/levelscript", type = "lua!", text = "" },
}
)";

// What a child measured over its frames, summed; the parent reads it through a pipe.
struct FrameTimes {
    s64 updateNanoseconds = 0;
    s64 drawNanoseconds = 0;
    s32 frames = 0;
    s32 steps = 0; // fixed steps over the measured frames
};

FrameTimes g_times;

s64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return s64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The game's application, timing its frames by the render hook: the update of a frame is the CPU
// time from the end of the previous render to the start of this one.
class TimedApplication final : public GameApplication {
public:
    bool fixedUpdate(f32 dt) override
    {
        if (measuring)
            ++g_times.steps;
        return GameApplication::fixedUpdate(dt);
    }

    void render() override
    {
        const s64 start = threadCpuNanoseconds();
        if (measuring)
            g_times.updateNanoseconds += start - lastRenderEnd;
        GameApplication::render();
        lastRenderEnd = threadCpuNanoseconds();
        if (measuring) {
            g_times.drawNanoseconds += lastRenderEnd - start;
            if (++g_times.frames == kMeasuredFrames) {
                measuring = false;
                measured = true;
                gfx::setFrameLimit(gfx::g_frame.frameNumber + 1); // one frame more, unmeasured
            }
        } else if (isLevelRunning() && !measured) {
            // Unpaced from here on: every pass still runs one fixed step, without the naps.
            frameworkOptions().capFrameRate->setValue(0);
            measuring = ++settled >= kSettleFrames;
        }
    }

private:
    s64 lastRenderEnd = 0;
    int settled = 0;
    bool measuring = false;
    bool measured = false;
};

// The sample data linked into `folder`, and the empty level built beside the sample's levels.
bool prepareFolder(const fs::path& folder, std::string& error)
{
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSampleBuild, failed)) {
        if (entry.path().filename() != "levels") {
            fs::create_symlink(entry.path(), folder / entry.path().filename(), failed);
            continue;
        }
        fs::create_directory(folder / "levels", failed);
        for (const fs::directory_entry& level : fs::directory_iterator(entry.path(), failed))
            fs::create_symlink(level.path(), folder / "levels" / level.path().filename(), failed);
    }
    if (failed || !fs::exists(folder / "levels" / "sample.res")) {
        error = std::string("no sample data in ") + kSampleBuild + " (build the sample_data target)";
        return false;
    }
    const fs::path manifest = folder / "empty.res.lua";
    std::ofstream(manifest) << kEmptyLevelManifest;
    resbuild::ResourceFileWriter writer;
    return resbuild::readManifest(manifest.string(), writer, error) &&
           writer.write((folder / "levels" / "empty.res").c_str(), &error);
}

// The child's side: the game on `level`, its output in "run.log"; the times go to `out`.
[[noreturn]] void runLevel(const fs::path& folder, const char* level, int out)
{
    if (chdir(folder.c_str()) != 0)
        _exit(2);
    const int log = open("run.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    setenv("BROLKHAVEN_HEADLESS", "1", 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const std::string backstop = std::to_string(kFrameBackstop);
    char* argv[] = {const_cast<char*>("brolkhaven"), const_cast<char*>("-headless"),
                    const_cast<char*>("-frames"),    const_cast<char*>(backstop.c_str()),
                    const_cast<char*>(level),        nullptr};
    const int status = runEntryPoint(5, argv, applicationTypeOf<TimedApplication>());
    const bool whole = g_times.frames == kMeasuredFrames;
    if (whole && write(out, &g_times, sizeof g_times) != ssize_t(sizeof g_times))
        _exit(3);
    _exit(status == 0 && whole ? 0 : 4);
}

std::string tailOf(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Runs `level` in a child process; false, with the run's log, when it did not measure its frames.
bool measureLevel(const fs::path& folder, const char* level, FrameTimes& times)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        runLevel(folder, level, channel[1]);
    }
    close(channel[1]);
    const bool read = child > 0 && ::read(channel[0], &times, sizeof times) == ssize_t(sizeof times);
    close(channel[0]);
    int status = 0;
    const bool ended =
        child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (read && ended)
        return true;
    std::fprintf(stderr, "whole frame: %s did not run its %d frames; its log ends:\n%s\n", level,
                 kMeasuredFrames, tailOf(folder / "run.log").c_str());
    return false;
}

double shareOfBudget(s64 nanoseconds, int frames)
{
    return double(nanoseconds) * 1e-9 / frames / kFrameBudget;
}

void printLevel(const char* title, const FrameTimes& times)
{
    std::printf("whole frame, %-12s %d frames (%.2f fixed steps each): update %6.3f ms (%5.1f%% of 16.7 ms), "
                "draw submission %6.3f ms (%5.1f%%), together %5.1f%%\n",
                title, times.frames, double(times.steps) / times.frames,
                double(times.updateNanoseconds) * 1e-6 / times.frames,
                100 * shareOfBudget(times.updateNanoseconds, times.frames),
                double(times.drawNanoseconds) * 1e-6 / times.frames,
                100 * shareOfBudget(times.drawNanoseconds, times.frames),
                100 * shareOfBudget(times.updateNanoseconds + times.drawNanoseconds, times.frames));
}

} // namespace

// The other benchmarks' switches ("--benchmark_repetitions=5" and the like) are let pass: the frames
// measured are fixed.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_", 12) != 0) {
            std::fprintf(stderr, "usage: WholeFrame_bench [--benchmark_... switches, passed over]\n");
            return 1;
        }
    char pattern[] = "/tmp/brolkhaven-frame-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path folder = pattern;
    std::string error;
    FrameTimes sample, empty;
    const bool ran = prepareFolder(folder, error) && measureLevel(folder, "levels/sample", sample) &&
                     measureLevel(folder, "levels/empty", empty);
    if (!error.empty())
        std::fprintf(stderr, "whole frame: %s\n", error.c_str());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!ran)
        return 1;
    printLevel("sample level", sample);
    printLevel("empty level", empty);
    reportRatio("whole frame, sample level, share of 16.7 ms",
                shareOfBudget(sample.updateNanoseconds + sample.drawNanoseconds, sample.frames),
                kFrameShareGoal);
    return 0;
}
