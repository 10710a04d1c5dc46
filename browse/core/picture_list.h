#pragma once
// The browsing list: full paths as byte strings, in listing order, duplicates kept.
#include <cstdint>
#include <string>
#include <vector>

class TStringList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(std::string path) { items_.push_back(std::move(path)); }
    // At a 0-based index in 0 .. Count(); the entries from there move up one.
    void Insert(int index, std::string path);
    // Removes the entry at a 0-based index in 0 .. Count() - 1.
    void Delete(int index);
    void Reserve(int count) { items_.reserve(static_cast<size_t>(count)); }
    void Clear() { items_.clear(); }
    // Fails with EStringListError for an index outside 0 .. Count() - 1.
    const std::string& Strings(int index) const;

private:
    std::vector<std::string> items_;
};

// Created empty by the main window's FormCreate and never released.
extern TStringList* PictureFiles;
// 1-based position in PictureFiles of the picture last found or stepped to; 0 for none.
extern int32_t PictureIndex;
