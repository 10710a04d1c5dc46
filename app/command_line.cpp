#include "app/command_line.h"

namespace {

CommandLine Answer(CommandLine::Action action)
{
    CommandLine line;
    line.action = action;
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            return Answer(CommandLine::Action::Help);
        } else if (!optionsEnded && argument == "--version") {
            return Answer(CommandLine::Action::Version);
        } else if (!optionsEnded && argument == "--turn") {
            line.turn = true;
        } else if (!optionsEnded && argument == "--no-colour-profile") {
            line.plainColours = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (line.complaint.empty())
                line.complaint = "unknown option '" + argument + "'";
        } else {
            line.paths.push_back(argument);
        }
    }
    if (!line.complaint.empty())
        line.action = CommandLine::Action::Refuse;
    return line;
}

std::string UsageText()
{
    return "Usage: orlavo [OPTION]... [--] [FILE... | FOLDER]\n"
           "Show a JPEG picture and step through the .jpg files of its folder.\n"
           "\n"
           "  FILE        open this picture; the .jpg files of its folder, in name order,\n"
           "              become the list, even when the picture itself cannot be shown\n"
           "  FILE...     several pictures: they become the list, in the order given,\n"
           "              starting at the first that can be shown\n"
           "  FOLDER      open the first picture of the folder, in name order, that can be\n"
           "              shown\n"
           "  --turn      start with \"Turn as the camera did\" on: pictures are turned\n"
           "              as their camera's orientation tag says (Ctrl+R turns it off)\n"
           "  --no-colour-profile\n"
           "              start with \"Colours as the picture's profile says\" off: pictures\n"
           "              show libjpeg's colours, unconverted\n"
           "  -h, --help  show this help and exit\n"
           "  --version   show the version and exit\n"
           "  --          end of options: what follows is a file name\n"
           "\n"
           "Qt's own options, such as -platform, -display and -style, work as well.\n"
           "Keys and more: man orlavo\n";
}

std::string VersionText()
{
    return "orlavo " ORLAVO_VERSION "\n";
}

std::string AbsolutePath(std::string_view path, std::string_view folder)
{
    std::string joined;
    if (path.empty() || path.front() != '/') {
        joined = folder;
        joined += '/';
    }
    joined += path;

    std::string clean;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string_view segment(joined.data() + start, end - start);
        if (!segment.empty() && segment != ".") {
            clean += '/';
            clean += segment;
        }
        start = end + 1;
    }
    // A trailing slash or "." names the folder itself: keep it visible as one.
    const bool namesFolder = joined.ends_with('/') || joined.ends_with("/.");
    if (clean.empty() || namesFolder)
        clean += '/';
    return clean;
}
