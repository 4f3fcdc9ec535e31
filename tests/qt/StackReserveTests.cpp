// The stack reserve against what it must hold: below the reserve the loop still dispatches
// input, one message at a time, so the reserve must cover the deepest path that does not
// nest: a click that appends a log line, a save that fails and shows its error box, and a
// poll of the toolkit that repaints a long log. Each path is measured from the caller of
// the message pump by painting the stack below it and finding the deepest byte that
// changed; the measured depth is printed, and the reserve must be at least twice it.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "QtFixture.h"
#include "program/VantrelUnit.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t Painted = std::size_t{6} << 20; // the test thread's stack is 8 MiB
constexpr unsigned char Paint = 0xA5;
constexpr std::size_t Gap = 512; // left alone below the painter's own frame

// Paints the stack below the caller and returns where painting stopped at the top.
__attribute__((noinline, no_sanitize_address)) std::uintptr_t paintBelow()
{
    const auto top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) - Gap;
    auto* byte = reinterpret_cast<volatile unsigned char*>(top - Painted);
    for (std::size_t i = 0; i < Painted; i++)
        byte[i] = Paint;
    return top;
}

// Bytes between `base` and the deepest byte below `top` that no longer holds the paint.
__attribute__((noinline, no_sanitize_address)) std::size_t depthUsed(std::uintptr_t base,
                                                                     std::uintptr_t top)
{
    const auto* byte = reinterpret_cast<const volatile unsigned char*>(top - Painted);
    std::size_t i = 0;
    while (i < Painted && byte[i] == Paint)
        i++;
    return base - (top - Painted + i);
}

class StackReserve : public QtFixture {
protected:
    StackReserve()
    {
        application.Title = "Vantrel Problem";
        application.CreateForm(Form1);
        for (int i = 0; i < 2000; i++)
            Form1->ListBox1->Items->Add("09:00:00 Timer1 try to use Function1...");
        Form1->Show();
        application.ProcessMessages();
    }
    ~StackReserve() override { Form1 = nullptr; } // the application destroys the form

    // The stack that dispatching `message` takes below this frame, painting included.
    __attribute__((noinline)) std::size_t depthOf(const Message& message)
    {
        const auto base = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        const std::uintptr_t top = paintBelow();
        application.queue().post(message);
        application.ProcessMessages();
        return depthUsed(base, top);
    }
};

TEST_F(StackReserve, CoversTheDeepestPathThatDoesNotNestTwice)
{
    // SaveLog fails where the current directory has gone; its box is closed from outside.
    const fs::path previous = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "vantrel-reserve-XXXXXX").string();
    const fs::path gone = ::mkdtemp(pattern.data());
    fs::current_path(gone);
    fs::remove(gone);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(200);

    struct Path {
        const char* name;
        Message message;
    };
    const Path paths[] = {
        {"Timer OFF: a log line and two timers", {MessageKind::Click, Form1->Button2}},
        {"a check box", {MessageKind::Toggle, Form1->CheckBox2, true}},
        {"SaveLog that fails, with its error box", {MessageKind::Click, Form1->Button5}},
        {"Close(): a log line and the quit request", {MessageKind::Click, Form1->Button3}},
    };
    std::size_t deepest = 0;
    for (const Path& path : paths) {
        const std::size_t depth = depthOf(path.message);
        std::printf("stack used by %s: %zu bytes\n", path.name, depth);
        deepest = std::max(deepest, depth);
    }
    fs::current_path(previous);
    ASSERT_EQ(Form1->ListBox1->Items->Count(), 2002); // the paths really ran
    RecordProperty("deepest", static_cast<int>(deepest));
    std::printf("deepest: %zu bytes; reserve: %zu bytes\n", deepest, StackGuard::Reserve);
    EXPECT_LE(2 * deepest, StackGuard::Reserve);
}

} // namespace
