#pragma once
// The browsing list: full paths as byte strings, in listing order, duplicates kept.
#include <cstdint>
#include <string>
#include <vector>

class TStringList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(std::string path) { items_.push_back(std::move(path)); }
    void Reserve(int count) { items_.reserve(static_cast<size_t>(count)); }
    void Clear() { items_.clear(); }
    // At a 0-based index (the entries from there move up one), and removing one;
    // fail with EStringListError for an index outside 0 .. Count() (Insert) or
    // 0 .. Count() - 1 (Delete).
    void Insert(int index, std::string path);
    void Delete(int index);
    // Fails with EStringListError for an index outside 0 .. Count() - 1.
    const std::string& Strings(int index) const;

private:
    std::vector<std::string> items_;
};

// Created empty by the main window's FormCreate and never released.
extern TStringList* PictureFiles;
// 1-based position in PictureFiles of the picture last found or stepped to; 0 for none.
extern int32_t PictureIndex;
