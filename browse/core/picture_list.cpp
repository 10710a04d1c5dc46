/*
 * Stores the browsing list and position that the window's code shares; Strings checks its index
 * before reading.
 */
#include "browse/core/picture_list.h"

#include "platform/failures.h"

TStringList* PictureFiles = nullptr;
int32_t PictureIndex = 0;

const std::string& TStringList::Strings(int index) const
{
    // Negatives are refused before the cast, which would make them huge.
    if (index < 0 || index >= Count())
        throw EStringListError(index);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Insert(int index, std::string path)
{
    items_.insert(items_.begin() + index, std::move(path));
}

void TStringList::Delete(int index)
{
    items_.erase(items_.begin() + index);
}
