#include "platform/files/trash.h"

#include "platform/failures.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string SystemReason(int error)
{
    std::string reason = std::strerror(error);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' || reason.back() == '\n'))
        reason.pop_back();
    return reason;
}

// Moves from to to, never over a file that is there: renameat2's no-replace, or a
// link and an unlink where the file system has no such rename.
int RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (link(from.c_str(), to.c_str()) != 0)
        return errno;
    unlink(from.c_str());
    return 0;
}

// <trash>/files/<name> is recorded in <trash>/info/<name>.trashinfo.
std::string TrashInfoOf(const std::string& inTrash)
{
    const size_t slash = inTrash.rfind('/');
    const std::string files = "/files";
    if (slash == std::string::npos || slash < files.size() || inTrash.compare(slash - files.size(), files.size(), files) != 0)
        return {};
    return inTrash.substr(0, slash - files.size()) + "/info" + inTrash.substr(slash) + ".trashinfo";
}

}  // namespace

TrashedFile MoveToTrash(const std::string& path)
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    // A name that is no text in the locale would not come back as the same bytes.
    if (QFile::encodeName(name).toStdString() != path)
        throw EFileTrash("Cannot move \"" + path + "\" to the trash. Its name is not valid text");
    QFile file(name);
    if (!file.moveToTrash())
        throw EFileTrash("Cannot move \"" + path + "\" to the trash. " + file.errorString().toStdString());
    return {path, QFile::encodeName(file.fileName()).toStdString()};
}

void PutBack(const TrashedFile& trashed)
{
    if (const int error = RenameWithoutReplacing(trashed.inTrash, trashed.original)) {
        const std::string reason = error == EEXIST ? "A file of that name is there" : SystemReason(error);
        throw EFileTrash("Cannot put \"" + trashed.original + "\" back. " + reason);
    }
    const std::string info = TrashInfoOf(trashed.inTrash);
    if (!info.empty())
        unlink(info.c_str());
}
