// The library's rows as the table keeps them: each file packed in a few
// hundred bytes (a LibraryFile is more than a kilobyte before any text), in
// large blocks that the table owns and gives back whole when another folder
// replaces it. Made on the workers, the rows would otherwise be scattered
// through their heaps among the analyses' own blocks, and those heaps keep
// what is freed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "batch/LibraryPasses.h"

namespace sondeur::batch {

// Memory for one table's rows: taken from the system in blocks, never freed
// one row at a time, all given back with the store. Any thread may keep in it.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore();

    // A copy of the bytes that lives as long as the store.
    std::string_view Keep(std::string_view bytes);
    // What the store has taken from the system.
    size_t Bytes() const;

private:
    struct Block {
        char* data;
        size_t size;
    };
    static Block Take(size_t size);

    mutable std::mutex m_;
    std::vector<Block> blocks_;
    char* at_ = nullptr;
    size_t left_ = 0;
    size_t bytes_ = 0;
};

// A row in a store, with what the table reads of every row at once (its
// count of problems, its total duration, the filter "Problèmes seulement")
// beside it, so that those need not unpack it.
struct PackedFile {
    std::string_view bytes;
    size_t index = 0;  // in the walk's order
    double seconds = 0;
    bool readable = true;  // ok and not vanished
    bool problems = false;
    bool decoded = false;
};

// A file of a pass as the engine hands it on: packed by the worker that read
// it, so that only its few hundred bytes go from thread to thread.
struct PackedRow {
    PackedFile file;
    bool ok = true;
};

// The file's bytes in `store`: all that the passes left of it, but the
// structures (which the passes drop) and the analysis's own state.
PackedFile Pack(const LibraryFile& file, RowStore& store);
LibraryFile Unpack(std::string_view bytes);
// Into a file that held another row: its texts' room is used again. Every
// value packed is set; the index, the structures and the texts kept for
// code pages are left as they were.
void Unpack(std::string_view bytes, LibraryFile& into);
// What the second pass needs, read from the head of the bytes alone.
FileSeen SeenOf(std::string_view bytes);

}  // namespace sondeur::batch
