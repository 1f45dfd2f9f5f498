// The archive writer of cxzip: each file is streamed from its own file into the archive
// file, a chunk at a time, so that memory stays the same whatever the files' sizes. The
// bytes are those ZipWriter makes of the same entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cxzip/zipwriter.h"

// How each entry is stored.
struct ZipStyle {
    bool stored = false;               // method 0 instead of Deflate (level 9)
    std::string password;              // empty: not encrypted
    bool descriptor = false;           // flag bit 3 and a data descriptor after the data
    bool descriptorSignature = true;
};

class ZipFileWriter {
public:
    ~ZipFileWriter();
    // Creates `path` (it must not exist yet). False with Error() set.
    bool Create(const std::string &path);
    // Appends the file at `source` as the entry `name` (stored bytes). `done` is called
    // after each chunk read with the bytes read so far. False with Error() set.
    bool AddFile(const std::string &source, const std::string &name, uint16_t dosDate,
                 uint16_t dosTime, const ZipStyle &style, void (*done)(uint64_t bytes));
    // The central directory and end record, then closes the file. False with Error() set.
    bool Finish();
    // What failed and the system's reason, for a one-line message.
    const std::string &Error() const { return error_; }
    uint64_t Size() const { return offset_; }
    // The CRC-32 of the entry added last.
    uint32_t LastCrc() const { return central_.empty() ? 0 : central_.back().crc; }

private:
    bool Fail(const std::string &what, int error);
    bool Write(const void *data, size_t size);
    bool Flush();
    bool Transfer(bool write, uint64_t at, char *data, size_t size);
    bool ReadBack(uint64_t at, char *data, size_t size);
    bool WriteAt(uint64_t at, const void *data, size_t size);

    int fd_ = -1;
    std::string path_, error_;
    std::string pending_;      // written to the file when it grows large and at the end
    uint64_t offset_ = 0;      // bytes in the archive, pending ones included
    std::vector<ZipRecord> central_;
};
