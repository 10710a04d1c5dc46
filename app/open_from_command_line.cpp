#include "app/open_from_command_line.h"

#include "app/command_line.h"
#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "platform/failures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

// The path from the working folder, or as it is when that folder is gone.
std::string FromWorkingFolder(const std::string& path)
{
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return path;
    return AbsolutePath(path, folder);
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FirstListedPicture(std::string folder)
{
    if (!folder.ends_with('/'))
        folder += '/';
    TStringList pictures;
    ListFolderPictures(folder, pictures);
    if (pictures.Count() == 0) {
        const std::string shown = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
        throw EFOpenError("No pictures in folder \"" + shown + "\"");
    }
    return pictures.Strings(0);
}

}  // namespace

void OpenFromCommandLine(TfrmMain& window, const std::string& path)
{
    RunGuarded([&] {
        const std::string named = FromWorkingFolder(path);
        OpenPictureFile(window, IsFolder(named) ? FirstListedPicture(named) : named);
    });
}
