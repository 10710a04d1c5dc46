#pragma once
// The desktop's trash (the freedesktop one, as Qt implements it): files moved
// there can be put back where they were. Nothing here deletes a file.
#include <string>

struct TrashedFile {
    std::string original;  // where it was
    std::string inTrash;   // where the trash keeps it
};

// Moves the file at path to the trash. Fails with EFileTrash, the file left where it is.
TrashedFile MoveToTrash(const std::string& path);

// Moves the file back to where it was, unless a file of that name is there now,
// and forgets its trash record. Fails with EFileTrash, the file left in the trash.
void PutBack(const TrashedFile& trashed);
