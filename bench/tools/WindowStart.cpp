/*
 * Forks a program and follows the X server's events until its window is mapped and fully drawn.
 * The constructor finds the damage event's number and subscribes to the root window's children,
 * and start() relies on both. In its loop a create event puts a damage object on the new window,
 * the first map event of a watched window picks the one to time, and damage events on that window
 * fill a Cover until no pixel is left.
 */
#include "WindowStart.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/Figures.h"

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// Which pixels of a window have been drawn.
class Cover {
public:
    // Marks the rectangle drawn in a window of the given size, which starts the cover anew
    // when the window's size changed; true once every pixel is drawn.
    bool draw(const xcb_rectangle_t& area, std::uint16_t width, std::uint16_t height)
    {
        if (width != width_ || height != height_) {
            width_ = width;
            height_ = height;
            drawn_.assign(std::size_t{width} * height, 0);
            left_ = drawn_.size();
        }
        // The rectangle may reach outside the window, so it is clipped first: x = -5 and width 20
        // in a window 10 wide gives columns 0 to 9.
        const int right = std::min<int>(area.x + area.width, width);
        const int bottom = std::min<int>(area.y + area.height, height);
        for (int y = std::max<int>(area.y, 0); y < bottom; ++y) {
            for (int x = std::max<int>(area.x, 0); x < right; ++x) {
                std::uint8_t& pixel = drawn_[std::size_t(y) * width + std::size_t(x)];
                // A pixel is 0 or 1, so left_ falls only the first time it is drawn, and
                // overlapping rectangles do not count twice.
                left_ -= 1 - pixel;
                pixel = 1;
            }
        }
        // A window of size 0 x 0 also has left_ at 0, but it has no pixels and must not pass as
        // painted.
        return left_ == 0 && !drawn_.empty();
    }

private:
    std::uint16_t width_ = 0, height_ = 0;
    std::vector<std::uint8_t> drawn_;
    std::size_t left_ = 0;
};

// The next event, or none after 100 ms without one.
Event nextEvent(xcb_connection_t* connection)
{
    // xcb may already have read events into its own queue, where polling the socket would not see
    // them, so the queue is asked before waiting.
    if (xcb_generic_event_t* queued = xcb_poll_for_event(connection))
        return {queued, &std::free};
    pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
    ::poll(&display, 1, 100);
    return {xcb_poll_for_event(connection), &std::free};
}

} // namespace

WindowStart::WindowStart() : connection_(xcb_connect(nullptr, nullptr))
{
    // xcb_connect returns an object even on failure, and the destructor does not run when a
    // constructor throws, so each failing path disconnects by itself.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the display");
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
        xcb_disconnect(connection_);
        throw std::runtime_error("the display has no Damage extension");
    }
    // The server assigns extension event numbers at run time, so the number is the extension's
    // base plus the event's offset.
    damageNotify_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
    // The extension answers only a client that has asked for its version.
    std::free(xcb_damage_query_version_reply(connection_,
                                             xcb_damage_query_version(connection_, 1, 1), nullptr));
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    // Without the flush the request could stay in xcb's buffer while start() waits for events that
    // it asks for.
    xcb_flush(connection_);
}

WindowStart::~WindowStart()
{
    xcb_disconnect(connection_);
}

WindowStart::Times WindowStart::start(const std::string& path, pid_t& pid)
{
    // Read before the fork, so both times include creating the process and loading the program.
    const double begun = bench::seconds();
    pid = ::fork();
    if (pid == 0) {
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::map<xcb_window_t, xcb_damage_damage_t> watched;
    xcb_window_t mapped = XCB_NONE;
    Cover cover;
    Times times{};
    for (;;) {
        const Event event = nextEvent(connection_);
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("the display broke while " + path + " started");
        if (!event) {
            int status = 0;
            // WNOHANG gives 0 while the program still runs, and the loop goes on. An execl that
            // failed shows up here too, as the child's exit with 127.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                throw std::runtime_error(path + " ended before its window was fully painted");
            continue;
        }
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing types.
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
            if (created->parent == root_ && !created->override_redirect) {
                const xcb_damage_damage_t damage = xcb_generate_id(connection_);
                // At the raw level the server reports each drawing with its rectangle, so the
                // damage need not be subtracted between events.
                xcb_damage_create(connection_, damage, created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(connection_);
                watched[created->window] = damage;
            }
        } else if (type == XCB_MAP_NOTIFY && mapped == XCB_NONE) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (!map->override_redirect && watched.contains(map->window)) {
                // Set once per start. Damage reported before this point is dropped, so only
                // drawing after the map counts towards the cover.
                mapped = map->window;
                times.msToMap = (bench::seconds() - begun) * 1e3;
            }
        } else if (type == damageNotify_ && mapped != XCB_NONE) {
            const auto* drawn = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
            if (drawn->drawable == mapped &&
                cover.draw(drawn->area, drawn->geometry.width, drawn->geometry.height)) {
                times.msToFullPaint = (bench::seconds() - begun) * 1e3;
                break;
            }
        }
    }
    // The connection outlives this call, so without this the windows of a program still running
    // would go on sending damage events into the next start().
    for (const auto& [window, damage] : watched)
        xcb_damage_destroy(connection_, damage);
    xcb_flush(connection_);
    return times;
}
