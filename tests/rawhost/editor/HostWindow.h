#pragma once

#include "Vst3Interfaces.h"

#include <cstdint>
#include <string>
#include <vector>

// Xlib's own types stay out of the tests' headers: its macros (None, Bool, Status) break the
// SDK's and GoogleTest's.
struct _XDisplay;

namespace echovane::rawhost
{
/** The host's side of the X server: its own connection, on which it makes its windows, and the
    X errors of the whole process, which it counts rather than ends on. A host keeping Xlib's
    default handler exits on the first error; the plug-in's connection shares that handler. */
class HostDisplay final
{
public:
    /** Opens the display named by DISPLAY; throws HostError when there is none. */
    HostDisplay();
    ~HostDisplay();

    HostDisplay (const HostDisplay&) = delete;
    HostDisplay& operator= (const HostDisplay&) = delete;

    _XDisplay* get() const { return display; }

    /** Sends everything asked so far and waits until the server has done it. */
    void sync() const;

    /** The X errors drawn on connections other than this one (the plug-in's), one line each:
        the error, the request that drew it and the resource it named. */
    static std::vector<std::string> pluginErrors();
    /** The X errors drawn on this connection: the test's own faults. */
    static std::vector<std::string> hostErrors();

private:
    _XDisplay* display = nullptr;
};

/** One picture of a window as the server shows it: 0xRRGGBB per pixel, row by row. */
struct WindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool operator== (const WindowPixels& other) const { return width == other.width && height == other.height && pixels == other.pixels; }
    bool operator!= (const WindowPixels& other) const { return ! (*this == other); }

    /** How many different colours it holds (a plain window holds one; an editor, many). */
    int colourCount() const;
    /** How many pixels have this colour. */
    int count (std::uint32_t colour) const;
};

/** A host's window for a plug-in's view: a top-level window, framed by the window manager, into
    which the view is attached, and the IPlugFrame the view is handed. Like a host it resizes the
    window when the view asks and tells the view its new size, and it hands the view the host's
    run loop (or none). */
class HostWindow final : public Steinberg::IPlugFrame
{
public:
    /** Makes, maps and waits for the window at this place on the screen; `runLoop` may be null
        for a host that gives no run loop. Throws HostError when the window does not show. */
    HostWindow (const HostDisplay& display, Steinberg::Linux::IRunLoop* runLoop, int x, int y, int width, int height);
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    /** What IPlugView::attached takes on X11: the window's id. */
    void* parentForView() const;
    unsigned long windowId() const { return window; }

    /** The view this frame serves, from its opening on; resizeView answers only it. */
    void setView (Steinberg::IPlugView* viewToServe) { view = viewToServe; }

    /** The host destroys its window (before or without telling the view), and waits until the
        server has: every window inside it goes with it. */
    void destroy();
    bool isDestroyed() const { return window == 0; }

    /** The window's size as the server has it. */
    std::pair<int, int> size() const;

    /** What the screen shows where the window lies, the view's window inside it included: read
        off the screen, as a person sees it (a window's own contents under another are not
        defined), and only as far as the window lies on the screen. */
    WindowPixels capture() const;

    /** Lays a plain window of `colour` over this one and takes it away again: where the view's
        window lay under it, only the view can draw its picture back. */
    void passAWindowOver (std::uint32_t colour) const;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* resizedView, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    // Owned by the test, which outlives every view it is handed to; nothing counts references.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /** How many times the view asked for a new size, the last size asked, and how many of
        those sizes the window never reached. */
    int resizeRequests = 0;
    Steinberg::ViewRect lastRequested{};
    int resizesNotDone = 0;

private:
    /** Waits until the window stands at this size; false when it does not within the bound. */
    bool waitForSize (int width, int height) const;

    const HostDisplay& display;
    Steinberg::Linux::IRunLoop* runLoop;
    Steinberg::IPlugView* view = nullptr;
    unsigned long window = 0;
};
} // namespace echovane::rawhost
