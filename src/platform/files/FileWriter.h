// Writes a file whole from blocks of bytes, handed to the system as they are, without a copy.
// The name is replaced, never followed through a symbolic link, and a named pipe under it
// with no reader does not block the caller. Reports what went wrong instead of throwing, so
// that callers above can say it in their own words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class FileWritten {
    Whole,      // every byte was written
    NotCreated, // the file could not be created (or opened for writing)
    Incomplete, // the system took fewer bytes; what was written stays
};

FileWritten writeFile(const std::string& name, const std::vector<std::string_view>& blocks);
