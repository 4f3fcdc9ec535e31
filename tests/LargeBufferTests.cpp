// The work buffer of Function1: what the computation stores in it, how it is mapped and
// returned, and what happens when it cannot be obtained, from the probe or from the kernel.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "HeadlessFixture.h"
#include "Listeners.h"
#include "memory/LargeBufferProbe.h"
#include "program/VantrelUnit.h"
#include "text/SysUtils.h"

namespace {

// 2^26 elements of four bytes each give the 268435456 bytes, or 256 MiB, of the next constant.
constexpr std::int64_t Elements = 67108864;
constexpr std::size_t BufferBytes = 268435456;
// 2 MiB, the alignment the test below expects of the buffer's start address.
constexpr std::size_t HugePage = 2u << 20;

// Element i as the program defines it, worked out with 64-bit arithmetic and explicit
// sign handling, so it shares nothing with the 32-bit wrap and division under test.
std::int32_t expectedElement(std::int64_t i)
{
    constexpr std::int64_t TwoTo32 = std::int64_t{1} << 32;
    // Keeps the low 32 bits of the square, which is what a wrapping 32-bit multiplication leaves.
    const std::int64_t low32 = (i * i) % TwoTo32; // i < 2^26, so i * i fits
    // Values from 2^31 up stand for negative numbers. For i = 46341 the square is 2147488281,
    // which becomes 2147488281 - 4294967296 = -2147479015.
    const std::int64_t product = low32 >= TwoTo32 / 2 ? low32 - TwoTo32 : low32;
    // Dividing the magnitude and restoring the sign afterwards rounds toward zero. The example
    // above gives 2147479015 / 123 = 17459178 with 121 left over, so the element is -17459178;
    // rounding down would give -17459179.
    const std::int64_t magnitude = (product < 0 ? -product : product) / 123;
    return static_cast<std::int32_t>(product < 0 ? -magnitude : magnitude);
}

// The process's address-space size, VmSize of /proc/self/status, in bytes.
std::uint64_t addressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel gives this figure in kB, hence the factor 1024. stoull skips the blanks after
        // the label and stops at the unit.
        if (line.starts_with("VmSize:"))
            return std::stoull(line.substr(7)) * 1024;
    }
    // With no such line the size is 0, and the test that expects the address space to shrink then
    // fails instead of passing by accident.
    return 0;
}

// Cuts the first nine bytes from each line, which fits a stamp with a one-byte time separator; a
// longer separator would leave part of the stamp in the text.
std::vector<std::string> messagesOf(const TStrings& log)
{
    std::vector<std::string> messages;
    for (int i = 0; i < log.Count(); i++)
        messages.emplace_back(log[i].substr(9)); // after the "HH:NN:SS " stamp
    return messages;
}

class LargeBufferTest : public HeadlessFixture {
protected:
    // What the buffers' probe answers: the system's, unless a test says otherwise.
    std::function<std::uint64_t()> available = LargeBuffer::systemAvailableMemory;
    // The lambda looks up `available` at each call, so a test can replace that function at any
    // time. The order of the two members matters: `available` is built first and destroyed last,
    // so the installed probe does not call a dead function.
    LargeBuffer::ProbeOverride probe{[this] { return available(); }};
};

// Runs the real computation once and inspects the buffer at the moment it is released, since its
// memory cannot be read afterwards. Named rows cover the edges of the arithmetic, and a full pass
// covers the rest.
TEST_F(LargeBufferTest, Function1FillsAnAlignedBufferWithTheWrappedSquareOver123)
{
    struct Case {
        const char* name;
        std::int64_t index;
    };
    // 12 is the first index whose quotient is not zero, as 144 / 123 = 1 while 121 / 123 = 0.
    // 46340 squared is 2147395600 and still fits an int; 65535 squared wraps to -131071 and gives
    // -1065; 65536 squared is exactly 2^32 and wraps to 0.
    const Case cases[] = {
        {"first element", 0},
        {"smallest nonzero quotient", 12},
        {"divisor squared", 123},
        {"largest square that fits", 46340},
        {"first wrapped product, truncated toward zero", 46341},
        {"wrapped, negative", 50000},
        {"wrapped, small negative", 65535},
        {"wrapped to zero", 65536},
        {"just before the second pump point", 1048575},
        {"second pump point", 1048576},
        {"wrapped, positive again", 100000},
        {"last element, negative", 67108863},
    };
    // Results are copied here from inside the callback and checked after the run, when the buffer
    // itself is gone.
    struct Seen {
        int releases = 0;
        std::size_t size = 0;
        std::uintptr_t address = 0;
        int logLinesAtRelease = 0;
        std::uint64_t addressSpaceAtRelease = 0;
        std::vector<std::int32_t> sampled;
        std::int64_t firstMismatch = -1;
    } seen;
    application.Title = "Vantrel Problem";
    application.CreateForm(Form1);
    ASSERT_FALSE(Form1->CheckBox1->Checked); // the run makes no pump call
    // The second callback runs while the buffer is being released but still mapped, so its data
    // may be read there. It must not keep the pointer for later use.
    const OnBuffers watcher(nullptr, [&](const LargeBuffer& buffer) {
        const auto* data = static_cast<const std::int32_t*>(buffer.data());
        ++seen.releases;
        seen.size = buffer.size();
        seen.address = reinterpret_cast<std::uintptr_t>(buffer.data());
        seen.logLinesAtRelease = Form1->ListBox1->Items->Count();
        seen.addressSpaceAtRelease = addressSpaceBytes();
        for (const Case& c : cases)
            seen.sampled.push_back(data[c.index]);
        // Goes through all 67108864 elements but stops at the first wrong one, so a failure names
        // a single index instead of flooding the output.
        for (std::int64_t i = 0; i < Elements && seen.firstMismatch < 0; i++) {
            if (data[i] != expectedElement(i))
                seen.firstMismatch = i;
        }
    });

    // Calls the handler directly, without the message loop; the whole computation is done when
    // this returns.
    Form1->Timer1Timer(Form1->Timer1);

    // Stops the test if there was no release, because the samples read below would then not exist.
    ASSERT_EQ(seen.releases, 1);
    EXPECT_EQ(seen.size, BufferBytes);
    EXPECT_EQ(seen.address % HugePage, 0u);
    EXPECT_EQ(seen.logLinesAtRelease, 3); // released before the finished line
    EXPECT_EQ(Form1->ListBox1->Items->Count(), 4);
    // The mapping went back to the system at the end of the run.
    EXPECT_GE(seen.addressSpaceAtRelease, addressSpaceBytes() + BufferBytes);
    // The samples were pushed in table order, so entry k of both lists belongs together.
    for (std::size_t k = 0; k < std::size(cases); k++) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(seen.sampled[k], expectedElement(cases[k].index));
    }
    EXPECT_EQ(seen.firstMismatch, -1) << "element " << seen.firstMismatch << " is "
                                      << "not the wrapped square over 123";
}

// A buffer is granted when the available amount is at least the reserve plus the requested size.
// The last two rows sit on either side of that limit, one byte apart.
TEST_F(LargeBufferTest, ABufferIsGrantedOnlyWhenTheProbeLeavesTheReserveFree)
{
    constexpr std::uint64_t Reserve = LargeBuffer::Reserve;
    constexpr std::uint64_t MiB = 1u << 20;
    struct Case {
        const char* name;
        std::uint64_t available;
        std::size_t bytes;
        bool granted;
    };
    const Case cases[] = {
        {"nothing available", 0, 4 * MiB, false},
        {"less than the reserve", Reserve - 1, 4 * MiB, false},
        {"100 MiB for the full buffer", 100 * MiB, BufferBytes, false},
        {"one byte short", Reserve + 4 * MiB - 1, 4 * MiB, false},
        {"exactly enough", Reserve + 4 * MiB, 4 * MiB, true},
    };
    int releases = 0;
    const OnBuffers counter(nullptr, [&](const LargeBuffer&) { ++releases; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releases = 0;
        available = [&] { return c.available; };
        if (c.granted) {
            {
                // The inner block ends the buffer's life before the count is checked, so exactly
                // one release is due by then.
                LargeBuffer buffer(c.bytes);
                EXPECT_EQ(buffer.size(), c.bytes);
                EXPECT_NE(buffer.data(), nullptr);
            }
            EXPECT_EQ(releases, 1);
        } else {
            // When a constructor throws, the destructor does not run, so no release may be
            // reported for a buffer that was never obtained.
            EXPECT_THROW(LargeBuffer buffer(c.bytes), std::bad_alloc);
            EXPECT_EQ(releases, 0); // no buffer, nothing to release
        }
    }
}

// The system's figure does not yet reflect pages that are mapped but unused, so the check
// subtracts them itself. Without that, several runs could each be granted the same free memory.
TEST_F(LargeBufferTest, UntouchedPagesOfLiveBuffersCountAgainstWhatIsAvailable)
{
    constexpr std::uint64_t GiB = 1u << 30;
    available = [] { return GiB; };
    // Runs suspended at element 0 each hold a buffer they have not touched yet.
    auto first = std::make_unique<LargeBuffer>(BufferBytes);
    LargeBuffer second(BufferBytes);
    LargeBuffer third(BufferBytes);
    EXPECT_EQ(LargeBuffer::untouchedBytes(), 3 * BufferBytes);
    // Three untouched buffers take 768 of the 1024 MiB. The 256 MiB left would just hold a fourth
    // one but not the reserve as well, so it is refused.
    EXPECT_THROW(LargeBuffer fourth(BufferBytes), std::bad_alloc);

    // Touched pages are the system's to count, no longer the check's.
    std::memset(third.data(), 1, BufferBytes / 2);
    EXPECT_EQ(LargeBuffer::untouchedBytes(), 2 * BufferBytes + BufferBytes / 2);

    first.reset();
    EXPECT_EQ(LargeBuffer::untouchedBytes(), BufferBytes + BufferBytes / 2);
    // Now 256 + 128 = 384 MiB are untouched and 640 MiB remain, enough for a buffer and the
    // reserve. This fourth buffer dies within the statement, and the next check shows that it has
    // left the count.
    EXPECT_NO_THROW(LargeBuffer fourth(BufferBytes));
    EXPECT_EQ(LargeBuffer::untouchedBytes(), BufferBytes + BufferBytes / 2);
}

// A process's view of /proc and its memory cgroups, written into a scratch directory.
class FakeSystem {
public:
    FakeSystem()
    {
        char pattern[] = "/tmp/vantrel-memory.XXXXXX";
        root_ = ::mkdtemp(pattern);
        // 16 GiB reported as available is far more than a buffer needs, so in these cases the
        // cgroup files decide the outcome.
        write("/proc/meminfo", "MemTotal: 33554432 kB\nMemAvailable: 16777216 kB\n");
    }
    ~FakeSystem() { std::filesystem::remove_all(root_); }

    void write(const std::string& path, const std::string& text)
    {
        // The path is joined as text because it begins with a slash: the path operator / would
        // discard the scratch root and point at the real /proc or /sys.
        std::filesystem::create_directories(std::filesystem::path(root_ + path).parent_path());
        std::ofstream(root_ + path) << text;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// What a group leaves free is its limit minus its usage plus its inactive file cache, which the
// kernel can reclaim. The lowest figure among the group and its parents counts, for both cgroup
// versions.
TEST_F(LargeBufferTest, ReclaimableFileCacheDoesNotCountAsUsedInACgroup)
{
    constexpr std::uint64_t MiB = 1u << 20;
    const auto number = [](std::uint64_t bytes) { return std::to_string(bytes) + "\n"; };
    struct Case {
        const char* name;
        const char* cgroupLine; // of /proc/self/cgroup
        std::vector<std::pair<std::string, std::string>> files;
        bool granted;
    };
    const std::string v2 = "/sys/fs/cgroup";
    const std::string v1 = "/sys/fs/cgroup/memory";
    // In the first row 1024 - 900 + 700 leaves 824 MiB, enough for the 256 MiB buffer; without
    // cache only 124 MiB remain. The parent in the third row leaves 1024 - 900 + 100 = 224 MiB,
    // too little although the leaf has no limit. The v1 row holds a tiny inactive_file beside
    // total_inactive_file, so reading the wrong one is noticed.
    const Case cases[] = {
        {"v2: 1 GiB limit, 900 MiB used of which 700 MiB inactive file cache",
         "0::/app/job",
         {{v2 + "/app/job/memory.max", number(1024 * MiB)},
          {v2 + "/app/job/memory.current", number(900 * MiB)},
          {v2 + "/app/job/memory.stat",
           "active_file 10\ninactive_file " + std::to_string(700 * MiB) + "\nanon 5\n"}},
         true},
        {"v2: the same usage with no file cache",
         "0::/app/job",
         {{v2 + "/app/job/memory.max", number(1024 * MiB)},
          {v2 + "/app/job/memory.current", number(900 * MiB)},
          {v2 + "/app/job/memory.stat", "inactive_file 0\n"}},
         false},
        {"v2: the leaf has room, its parent's cache leaves too little",
         "0::/app/job",
         {{v2 + "/app/job/memory.max", "max\n"},
          {v2 + "/app/job/memory.current", number(100 * MiB)},
          {v2 + "/app/memory.max", number(1024 * MiB)},
          {v2 + "/app/memory.current", number(900 * MiB)},
          {v2 + "/app/memory.stat", "inactive_file " + std::to_string(100 * MiB) + "\n"}},
         false},
        {"v1: 1 GiB limit, 900 MiB used of which 700 MiB inactive file cache",
         "4:memory:/app",
         {{v1 + "/app/memory.limit_in_bytes", number(1024 * MiB)},
          {v1 + "/app/memory.usage_in_bytes", number(900 * MiB)},
          {v1 + "/app/memory.stat",
           "inactive_file 1\ntotal_inactive_file " + std::to_string(700 * MiB) + "\n"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scratch directory for each row, so files of an earlier row cannot add a limit to a
        // later one.
        FakeSystem system;
        system.write("/proc/self/cgroup", std::string(c.cgroupLine) + "\n");
        for (const auto& [path, text] : c.files)
            system.write(path, text);
        available = [&] { return LargeBuffer::availableMemoryUnder(system.root()); };
        if (c.granted)
            EXPECT_NO_THROW(LargeBuffer buffer(BufferBytes));
        else
            EXPECT_THROW(LargeBuffer buffer(BufferBytes), std::bad_alloc);
    }
}

TEST(LargeBufferProbe, TheSystemValueIsARealAmountOfMemory)
{
    // Number of physical pages times the page size gives the installed memory, the upper bound for
    // a believable answer.
    const std::uint64_t physical = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                                   static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t available = LargeBuffer::systemAvailableMemory();
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, physical); // read from the system, not a "no limit" stand-in
}

// Runs in the child of a death test: the address space is capped so that the kernel itself
// refuses the buffer while the probe reports plenty. Returns the number of failed checks,
// each described on stderr.
int failedMappingScenario(HeadlessBackend& backend, TApplication& application,
                          std::function<std::uint64_t()>& available)
{
    int failures = 0;
    // Prints and counts instead of using test expectations, since this runs in a child process and
    // its exit code is what the parent checks.
    const auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    application.Title = "Vantrel Problem";
    application.CreateForm(Form1);
    // 1 TiB, so the probe's check passes and the request really reaches the kernel.
    available = [] { return std::uint64_t{1} << 40; };
    rlimit cap{};
    ::getrlimit(RLIMIT_AS, &cap);
    // Leaves 128 MiB above the current size: too little for the 256 MiB buffer, yet room for the
    // program's ordinary allocations. It is measured after the form exists, so the form does not
    // use up that margin.
    cap.rlim_cur = addressSpaceBytes() + (128u << 20);
    if (::setrlimit(RLIMIT_AS, &cap) != 0) {
        std::perror("setrlimit");
        return 1;
    }
    std::string heartbeatEarly;
    std::string heartbeatLate;
    // The wait loop sleeps, so virtual time passes while the second run waits.
    backend.toggle(0ms, Form1->CheckBox2, true);
    backend.click(0ms, Form1->Button1); // Timer1 falls due at 1000 ms and 2000 ms
    // The run at 1000 ms fails and leaves its flag set, so the one at 2000 ms waits until the
    // click at 2500 ms. Both samples, at 2050 and 2450 ms, fall inside that wait.
    backend.at(2050ms, [&] { heartbeatEarly = Form1->Label1->Caption; });
    backend.at(2450ms, [&] { heartbeatLate = Form1->Label1->Caption; });
    backend.click(2500ms, Form1->Button1); // frees the flag the failed run left set
    backend.click(2600ms, Form1->Button2);
    backend.click(2700ms, Form1->Button4);

    // Everything above was only scheduled; it happens in here, and the call returns once the click
    // on Button4 has ended the program's loop.
    application.Run();

    check(messagesOf(*Form1->ListBox1->Items) ==
              std::vector<std::string>{
                  "Test Started ------------ Timer ON",
                  "Timer1 Entered",
                  "Timer1 try to use Function1...",
                  "Timer1 start using Function1...",
                  "Timer1 Entered",
                  "Timer1 try to use Function1...",
                  "Test Started ------------ Timer ON",
                  "Timer1 start using Function1...",
                  "Test Finished ----------- Timer OFF",
                  "Application->Terminate()",
              },
          "log: each failed run ends after its start line; the next run waits for Timer ON");
    const HeadlessBackend::ErrorBox reported{"Vantrel Problem",
                                             TApplication::ExternalExceptionMessage};
    check(backend.errorBoxes == std::vector<HeadlessBackend::ErrorBox>{reported, reported},
          "one \"External exception\" box under the title per failed run");
    // Text that is not a number counts as 0 on both sides, and 0 > 0 is false, so a caption that
    // was not updated fails the check.
    check(StrToIntDef(heartbeatLate, 0) > StrToIntDef(heartbeatEarly, 0),
          "the heartbeat goes on while the second run waits");
    return failures;
}

TEST_F(LargeBufferTest, AMappingTheKernelRefusesIsReportedAndTheProgramGoesOn)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of shadow address space, so an "
                    "address-space limit cannot single out the buffer's mapping";
#endif
    // The scenario runs in a child process, so the lowered limit does not reach the other tests.
    // _Exit ends the child without running destructors, and the empty pattern accepts whatever it
    // wrote to stderr.
    EXPECT_EXIT(std::_Exit(failedMappingScenario(backend, application, available) == 0 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
