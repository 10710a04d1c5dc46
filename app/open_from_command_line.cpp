#include "app/open_from_command_line.h"

#include "app/command_line.h"
#include "app/error_report.h"
#include "app/main_window.h"
#include "app/managed_colours.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/follow_folder.h"
#include "browse/open_picture_file.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "view/view_modes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>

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

// An empty file shows as an empty picture: when looking for the first picture
// that shows, it is passed over with the broken ones.
bool IsEmptyFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

void ShowCounter(TfrmMain& window)
{
    window.Edit2->setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
}

// list becomes the browsing list, at position; the counter follows.
void Browse(TfrmMain& window, TStringList list, int32_t position)
{
    *PictureFiles = std::move(list);
    PictureIndex = position;
    ShowCounter(window);
}

// Shows the list's entries from the first on until one shows; those that do not
// are passed over without a report. When none shows, the position stays before
// the first, so next shows why.
bool BrowseFromFirstThatShows(TfrmMain& window, TStringList list)
{
    Browse(window, std::move(list), 0);
    for (int32_t position = 1; position <= PictureFiles->Count(); ++position) {
        PictureIndex = position;
        if (IsEmptyFile(PictureFiles->Strings(position - 1)))
            continue;
        if (!FailureOf([&] { ShowCurrentPicture(window); }))
            return true;
    }
    PictureIndex = 0;
    ShowCounter(window);
    return false;
}

std::string WithoutTrailingSlash(const std::string& folder)
{
    return folder.size() > 1 && folder.ends_with('/') ? folder.substr(0, folder.size() - 1) : folder;
}

void OpenFolder(TfrmMain& window, std::string folder)
{
    if (!folder.ends_with('/'))
        folder += '/';
    // Followed from before it is listed: nothing added meanwhile is missed.
    window.ListFollower().FollowListedFolder(folder);
    TStringList listed;
    ListFolderPictures(folder, listed);
    const std::string shown = WithoutTrailingSlash(folder);
    if (listed.Count() == 0) {
        window.ListFollower().StopFollowing();
        ShowErrorReport("No pictures in folder \"" + shown + "\"");
        return;
    }
    const bool showing = BrowseFromFirstThatShows(window, std::move(listed));
    if (!showing)
        ShowErrorReport("No picture in folder \"" + shown + "\" can be shown");
}

void OpenFile(TfrmMain& window, const std::string& file)
{
    const std::optional<std::string> failure = FailureOf([&] { OpenPictureFile(window, file); });
    if (!failure)
        return;
    // Its folder is there to browse all the same, from where the file would be.
    const std::string folder = SplitPath(file).folder;
    window.ListFollower().FollowListedFolder(folder);
    TStringList listed;
    ListFolderPictures(folder, listed);
    if (listed.Count() > 0) {
        int32_t position = 0;
        FindPosition(listed, file, position);
        Browse(window, std::move(listed), position);
    } else {
        window.ListFollower().StopFollowing();
    }
    ShowErrorReport(*failure);
}

void OpenFiles(TfrmMain& window, const std::vector<std::string>& files)
{
    TStringList list;
    for (const std::string& file : files)
        list.Add(file);
    const bool showing = BrowseFromFirstThatShows(window, std::move(list));
    window.ListFollower().FollowListedFiles();
    if (!showing)
        ShowErrorReport("None of the pictures named on the command line can be shown");
}

}  // namespace

void ApplyCommandLineViews(TfrmMain& window, const CommandLine& line)
{
    if (line.turn)
        window.Views->SetTurnAsCamera(true);
    if (line.plainColours)
        SetColoursManaged(window, false);
    if (line.fit)
        window.Views->SetView(WindowView::FitToWindow);
    if (line.zoom)
        window.Views->SetZoom(*line.zoom);
    if (line.slideDelay)
        window.SpinEdit1->SetValue(*line.slideDelay);
}

void StartFromCommandLine(TfrmMain& window, const CommandLine& line)
{
    if (line.fullScreen) {
        window.Views->SetFullScreen(true);
        // Full screen starts fitted; the view asked for applies there too.
        if (line.zoom)
            window.Views->SetZoom(*line.zoom);
    }
    // Only with a picture to show: without one the button would ask for it.
    if (line.slideshow && window.Edit2->text() != QLatin1String("0/0") && !window.Timer1->Enabled())
        window.xpButton1Click();
}

void OpenFromCommandLine(TfrmMain& window, const std::vector<std::string>& paths)
{
    std::vector<std::string> named;
    for (const std::string& path : paths)
        named.push_back(FromWorkingFolder(path));
    if (named.size() > 1)
        OpenFiles(window, named);
    else if (IsFolder(named.front()))
        OpenFolder(window, named.front());
    else
        OpenFile(window, named.front());
}
