/*
 * Runs a private Xvfb as a child process and talks to it over one Xlib connection. The constructor
 * forks the server, learns its display number through a pipe and connects; the destructor closes
 * the connection before it ends the child. Window queries and captures wait for the server's
 * reply, while input is only queued and flushed. Frames are counted from DAMAGE events, which
 * takeFrames reads and sync throws away. Protocol errors land in one process-wide record.
 */
#include "tests/desktop/XServer.h"

#include "tests/support/TempDir.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kStartSeconds = 30; // for the server to name its display
constexpr int kEndSeconds = 10;   // for it to end on SIGTERM before it is killed

// Xlib's error handler is the process's own; the tests run one after the other, so one record
// serves the connection that is open.
std::string g_lastError;

// Xlib's default handler ends the process. This one keeps the text and returns, so a request on a
// window that has just gone makes its call fail instead of the whole test program. A later error
// replaces the earlier one.
int recordError(Display* display, XErrorEvent* event)
{
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    g_lastError = std::string(text) + " (request " + std::to_string(event->request_code) + ")";
    return 0;
}

Display* xlib(void* display)
{
    return static_cast<Display*>(display);
}

// The program's path on $PATH; empty when it is not there.
std::string onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= folders.size()) {
        std::size_t to = folders.find(':', from);
        if (to == std::string::npos)
            to = folders.size();
        const std::string candidate = folders.substr(from, to - from) + "/" + program;
        // An empty entry, as between two colons, is skipped; it would otherwise make a candidate
        // in the root folder.
        if (to > from && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return "";
}

// The display number the server writes to its -displayfd pipe, ended by a new line; -1 when the
// pipe closed or the time ran out first.
int readDisplayNumber(int pipe)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    while (text.find('\n') == std::string::npos) {
        // The wait is worked out anew from one deadline on every pass, so a number that arrives in
        // pieces cannot stretch the total time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait = {pipe, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0)
            return -1;
        char buffer[32];
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        // Zero means that the last write end is closed: the server died before it wrote a whole
        // line.
        if (got <= 0)
            return -1;
        text.append(buffer, std::size_t(got));
    }
    return std::atoi(text.c_str());
}

// Ends a child: SIGTERM, then SIGKILL when it has not gone within the time; reaped either way.
void endChild(int child, int seconds)
{
    // kill takes 0 for the caller's process group and -1 for every process it may signal, so a
    // child that was never started must stop here.
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // waitpid gives 0 only while the child still runs. Its id (now reaped) or -1 (no such child)
    // ends the loop.
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

XServer::XServer(int width, int height) : desktopWidth(width), desktopHeight(height)
{
    if (!start(width, height)) {
        // The child is ended before its log is read, so the log holds all it wrote. With server
        // back at -1, the destructor cannot signal a process id that was already reaped.
        endChild(server, kEndSeconds);
        server = -1;
        const std::string told = readWholeFile("xvfb.txt");
        if (!told.empty())
            why += "; Xvfb said:\n" + told;
    }
}

XServer::~XServer()
{
    // The connection goes first: with the server already dead, Xlib would meet an I/O error on
    // closing, and its default answer to that is to exit the process.
    if (display) {
        if (damage)
            XDamageDestroy(xlib(display), damage);
        XCloseDisplay(xlib(display));
    }
    endChild(server, kEndSeconds);
}

bool XServer::start(int width, int height)
{
    const std::string program = onPath("Xvfb");
    if (program.empty()) {
        why = "Xvfb is not on PATH (the Debian package xvfb, which tools/install-deps installs)";
        return false;
    }
    int ends[2];
    if (pipe(ends) != 0) {
        why = "no pipe for Xvfb's display number";
        return false;
    }
    // The write end keeps its number across fork and exec, so the server can be told it as plain
    // text.
    const std::string fd = std::to_string(ends[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t test = getpid();
    server = fork();
    if (server == 0) {
        close(ends[0]);
        const int log = open("xvfb.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // Should the test be killed before it can end the server, the server ends too.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever come; a changed
        // parent id shows that case.
        if (getppid() != test)
            _exit(1);
        execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves out the exit handlers and stdio buffers
        // copied from the test, and the closing pipe tells the parent at once.
        _exit(127);
    }
    // While the parent held a write end of its own, a dead server would not show as end of file,
    // and the read would wait out the full time.
    close(ends[1]);
    const int number = server > 0 ? readDisplayNumber(ends[0]) : -1;
    close(ends[0]);
    if (number < 0) {
        why = "Xvfb did not name a display within " + std::to_string(kStartSeconds) + " s";
        return false;
    }
    displayName = ":" + std::to_string(number);
    XSetErrorHandler(recordError);
    display = XOpenDisplay(displayName.c_str());
    if (!display) {
        why = "cannot connect to Xvfb on " + displayName;
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(xlib(display), &event, &error, &major, &minor) ||
        !XDamageQueryExtension(xlib(display), &damageEvent, &error)) {
        why = "Xvfb on " + displayName + " lacks the XTEST or DAMAGE extension";
        // A null display is what makes ready() false, and it keeps the destructor from closing the
        // connection twice.
        XCloseDisplay(xlib(display));
        display = nullptr;
        return false;
    }
    return true;
}

int XServer::connection() const
{
    return display ? ConnectionNumber(xlib(display)) : -1;
}

XServer::WindowId XServer::findWindow(const char* title)
{
    Display* d = xlib(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are looked at, which is where top-level windows lie when no
    // window manager puts frames around them.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    WindowId found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::string(name) == title && XGetWindowAttributes(d, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

WindowBox XServer::box(WindowId window)
{
    Display* d = xlib(display);
    XWindowAttributes attributes;
    Window child = 0;
    WindowBox box;
    // The attributes give a position relative to the parent window, so the window's own point 0,0
    // is translated to the root for the place on the desktop.
    if (!XGetWindowAttributes(d, window, &attributes) ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &box.x, &box.y, &child))
        return {};
    box.width = attributes.width;
    box.height = attributes.height;
    return box;
}

Picture XServer::capture(WindowId window)
{
    const WindowBox where = box(window);
    Picture picture;
    if (where.width <= 0 || where.height <= 0)
        return picture;
    XImage* image = XGetImage(xlib(display), window, 0, 0, unsigned(where.width), unsigned(where.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = where.width;
    picture.height = where.height;
    picture.pixels.resize(std::size_t(where.width) * std::size_t(where.height));
    for (int y = 0; y < where.height; ++y)
        for (int x = 0; x < where.width; ++x) {
            // The fixed shifts fit a 24-bit visual with red in the top byte: 0x123456 gives r
            // 0x12, g 0x34, b 0x56 and is stored as 0xFF123456. Alpha is set to full because the
            // window has none.
            const unsigned long pixel = XGetPixel(image, x, y);
            const u32 r = u32((pixel & image->red_mask) >> 16 & 0xFF);
            const u32 g = u32((pixel & image->green_mask) >> 8 & 0xFF);
            const u32 b = u32(pixel & image->blue_mask & 0xFF);
            picture.pixels[std::size_t(y) * std::size_t(where.width) + std::size_t(x)] =
                0xFF000000u | r << 16 | g << 8 | b;
        }
    XDestroyImage(image);
    return picture;
}

bool XServer::watchFrames(WindowId window)
{
    if (damage)
        XDamageDestroy(xlib(display), damage);
    // At this report level an event comes only when the damage goes from empty to not empty. The
    // sync that follows drops what was reported so far, so counting starts from zero.
    damage = XDamageCreate(xlib(display), window, XDamageReportNonEmpty);
    sync();
    return damage != 0;
}

int XServer::takeFrames()
{
    Display* d = xlib(display);
    int frames = 0;
    // XPending flushes the queued requests and reads what has arrived without blocking. Events of
    // other kinds are taken off the queue and dropped.
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == damageEvent + XDamageNotify) {
            ++frames;
            // Emptied, the watch reports the next frame's drawing again.
            XDamageSubtract(d, damage, 0, 0);
        }
    }
    return frames;
}

void XServer::sync()
{
    // False keeps the events in the queue for takeFrames, which also empties the damage. Thrown
    // away unseen, they would leave it not empty, and no further frame would be reported.
    XSync(xlib(display), False);
    takeFrames();
}

void XServer::key(unsigned long keysym, bool down)
{
    Display* d = xlib(display);
    // The last argument is a delay in milliseconds, and CurrentTime is 0: at once. A press lasts
    // until a second call with down false releases it.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), down ? True : False, CurrentTime);
    XFlush(d);
}

void XServer::movePointer(int x, int y)
{
    Display* d = xlib(display);
    // The point is on the desktop, not in the window: x 20 in a window whose box starts at 100 is
    // 120 here.
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XFlush(d);
}

void XServer::leftButton(bool down)
{
    Display* d = xlib(display);
    XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime);
    XFlush(d);
}

void XServer::askToClose(WindowId window)
{
    Display* d = xlib(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window. It is a request
    // only; the window stays until that client acts on it.
    XSendEvent(d, window, False, NoEventMask, &event);
    XFlush(d);
}

bool XServer::keysReach(WindowId window)
{
    Display* d = xlib(display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return false;
    // The child reported for the root is the top-level window under the pointer. Focus on another
    // window fails the check even when the pointer is in place.
    return child == window && (focus == PointerRoot || focus == window);
}

std::string XServer::lastError() const
{
    // Errors arrive only when the connection is read, so call sync() first to learn of those from
    // requests without a reply.
    return g_lastError;
}
