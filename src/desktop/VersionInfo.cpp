// The version record, readable without running the binary (readelf -n): an ELF note owned
// by "Vantrel" whose description holds NUL-separated key=value pairs. VANTREL_VERSION comes
// from the project's version in CMake.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

constexpr char Owner[] = "Vantrel";
constexpr char Description[] = "FileVersion=" VANTREL_VERSION "\0"
                               "ProductVersion=" VANTREL_VERSION "\0"
                               "FileDescription=Vantrel Problem\0"
                               "ProductName=Vantrel Problem\0"
                               "InternalName=Vantrel\0"
                               "OriginalFilename=Vantrel";

// Note fields are padded to four bytes.
constexpr std::size_t padded(std::size_t size)
{
    return (size + 3) / 4 * 4;
}

struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descriptionSize;
    std::uint32_t type;
    char name[padded(sizeof(Owner))];
    char description[padded(sizeof(Description))];
};

constexpr VersionNote makeNote()
{
    VersionNote note{sizeof(Owner), sizeof(Description), 1, {}, {}};
    std::copy(std::begin(Owner), std::end(Owner), note.name);
    std::copy(std::begin(Description), std::end(Description), note.description);
    return note;
}

[[gnu::section(".note.vantrel.version"), gnu::used,
  gnu::aligned(4)]] constexpr VersionNote versionNote = makeNote();

} // namespace
