/*
 * Draws texts from a shared queue of records and runs the timed texts that own some of them. A
 * TimedText makes its record, queues it, joins the live list and is run by the scheduler until its
 * time or a held input pair ends it. The queue only borrows records, so an owner must take its
 * record out before deleting it. Timed texts delete themselves, so a pointer to one is good only
 * while it is on the live list.
 */
#include "ui/PrintText.h"

#include "core/String.h"
#include "input/InputManager.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "script/LevelScriptManager.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptState.h"

#include <algorithm>

namespace {

// A plain pointer lets a text that is going away see that the queue is gone without making a new
// one.
PrintTextQueue* g_printTextQueue = nullptr;
u32 g_madePrintTextRecords = 0; // main thread only

constexpr int kTimedTextGroup = 5;
constexpr int kDismissInputA = 6;
constexpr int kDismissInputB = 7;

// The first tick the scheduler has not processed: the next one, inside a run and between runs.
void scheduleNextTick(Task& task)
{
    if (task.scheduler)
        task.scheduleAt(task.scheduler->nextTick);
}

bool dismissHeld()
{
    InputManager* input = InputManager::instance();
    if (!input)
        return false;
    const PadState& pad = input->pad(0);
    return pad.value[kDismissInputA] > 0.0f && pad.value[kDismissInputB] > 0.0f;
}

int printText(lua_State*, const LuaRef& params)
{
    // A command without "lifetime" gets 0, which is a lifetime already used up: the text goes on
    // its first run. Only a negative value waits for the inputs.
    createTimedText(params.getString("textToPrint", nullptr), params.getFloat("xPos", 0.0f),
                    params.getFloat("yPos", 0.0f), params.getFloat("scale", 0.0f),
                    params.getFloat("lifetime", 0.0f), params.getString("onDone", nullptr));
    return 0;
}

} // namespace

// The serial is the queue's sort key, so it must not change while the record is queued.
PrintTextRecord::PrintTextRecord(const char* source, f32 x, f32 y, f32 scale)
    : x(x), y(y), scale(scale), serial(++g_madePrintTextRecords)
{
    strlcpy(text, sizeof text, source ? source : "");
}

void PrintTextQueue::add(PrintTextRecord* record)
{
    if (record)
        records.insert(record);
}

// The set finds the record by reading its serial, so the record must be non-null and still alive
// here.
void PrintTextQueue::remove(PrintTextRecord* record)
{
    records.erase(record);
}

void PrintTextQueue::clear()
{
    records.clear();
}

void PrintTextQueue::draw()
{
    // An empty queue asks nothing of the resources: no font lookup while none is loaded.
    if (records.empty())
        return;
    const Font* font = Font::getDefault();
    if (!font)
        return;
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PrimBatch::setRenderState(0, white, Font::getTexture(font), 0.0f);
    const TextPen screen = Font::getScreenSize();
    for (const PrintTextRecord* record : records) {
        // On a 640 x 480 screen, a record at (0.5, -1) puts the pen at (160, 240): y changes sign
        // because records count downwards and the text frame upwards.
        const TextPen pen = {screen.x * 0.5f * record->x, -(screen.y * 0.5f * record->y)};
        Font::drawText(record->text, pen, font, record->scale);
        PrimBatch::flush();
    }
}

bool PrintTextQueue::contains(const PrintTextRecord* record) const
{
    return records.count(const_cast<PrintTextRecord*>(record)) != 0;
}

PrintTextQueue& getPrintTextQueue()
{
    if (!g_printTextQueue)
        g_printTextQueue = new PrintTextQueue;
    return *g_printTextQueue;
}

// Frees the queue but not the records, which stay with their owners. The null pointer makes the
// next getPrintTextQueue start a new one.
void destroyPrintTextQueue()
{
    delete g_printTextQueue;
    g_printTextQueue = nullptr;
}

// TimedText

namespace {

// Never destroyed: a text still queued when the process ends goes with the frame scheduler, whose
// own destruction at exit may come after that of any static list.
std::vector<TimedText*>& timedTexts()
{
    static auto* texts = new std::vector<TimedText*>;
    return *texts;
}

} // namespace

const std::vector<TimedText*>& liveTimedTexts()
{
    return timedTexts();
}

void destroyAllTimedTexts()
{
    // Each deletion takes its text off the list.
    while (!timedTexts().empty())
        delete timedTexts().back();
}

// Exactly -1 means no lifetime; createTimedText turns other negative values into it first.
TimedText::TimedText(const char* text, f32 x, f32 y, f32 scale, f32 lifetime, const char* onDoneName)
    : Task(Scheduler::instance(), kTimedTextGroup), record(new PrintTextRecord(text, x, y, scale)),
      lifetime(lifetime), hasLifetime(lifetime != -1.0f ? 1 : 0), onDone(onDoneName ? onDoneName : "")
{
    getPrintTextQueue().add(record);
    timedTexts().push_back(this);
    scheduleNextTick(*this);
}

// Works both for a finished text, whose record is already gone, and for one deleted while showing.
TimedText::~TimedText()
{
    std::vector<TimedText*>& texts = timedTexts();
    texts.erase(std::remove(texts.begin(), texts.end(), this), texts.end());
    removeRecord();
}

void TimedText::removeRecord()
{
    if (!record)
        return;
    if (g_printTextQueue)
        g_printTextQueue->remove(record);
    delete record;
    record = nullptr;
    lifetime = 0.0f;
}

void TimedText::run()
{
    if (!record) {
        scheduleNextTick(*this);
        return;
    }
    if (hasLifetime) {
        // Counts in the scheduler's scaled seconds: with 0.1 left and 0.04 a tick, the third run
        // takes it below 0 and the text goes.
        if (lifetime > 0.0f && scheduler)
            lifetime -= scheduler->scaledSecondsPerTick;
        if (lifetime <= 0.0f) {
            finish();
            return;
        }
    } else if (dismissHeld()) {
        finish();
        return;
    }
    scheduleNextTick(*this);
}

void TimedText::cancel()
{
    delete this;
}

void TimedText::finish()
{
    removeRecord();
    // The name is copied because deleting the task frees its member. The script runs last, so it
    // finds this text already off the queue and the live list.
    const std::string script = onDone;
    delete this;
    if (!script.empty() && g_luaState)
        runLevelScript(g_luaState, script.c_str());
}

TimedText* createTimedText(const char* text, f32 x, f32 y, f32 scale, f32 lifetime, const char* onDone)
{
    return new TimedText(text, x, y, scale, lifetime < 0.0f ? -1.0f : lifetime, onDone);
}

int LuaCommand_PrintText(lua_State* L)
{
    return runScriptCommand(L, printText);
}
