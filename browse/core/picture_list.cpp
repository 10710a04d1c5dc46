#include "browse/core/picture_list.h"

#include "platform/failures.h"

TStringList* PictureFiles = nullptr;
int32_t PictureIndex = 0;

const std::string& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(index);
    return items_[static_cast<size_t>(index)];
}
