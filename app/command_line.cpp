/*
 * Turns the program's arguments into a CommandLine record, supplies the help and version texts,
 * and makes paths absolute by working on their text alone. ParseCommandLine walks the arguments
 * once, from left to right, and passes the view and slideshow options to ReadStartOption, which
 * fills the same record. A mistake does not stop the walk: the first complaint is kept and becomes
 * Refuse only at the end, so a later --help or --version still gets its answer.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>

namespace {

// Both ends of each range are allowed. The same limits are written out in the complaints and in
// UsageText, so they have to change together.
constexpr double kLeastZoomPercent = 12.5;
constexpr double kMostZoomPercent = 1600;
constexpr int kLeastDelay = 1;
constexpr int kMostDelay = 300;

// The value of "--name=value" when argument is that option, else nothing.
std::optional<std::string_view> OptionValue(std::string_view argument, std::string_view name)
{
    // The length is checked before the character after the name is read. "--zoom" alone has no
    // value and "--zoomed=2" is another option, while "--zoom=" gives an empty value that the
    // number readers refuse.
    if (!argument.starts_with(name) || argument.size() <= name.size() || argument[name.size()] != '=')
        return std::nullopt;
    return argument.substr(name.size() + 1);
}

// "150", "33.3" or "150%" as a factor, within the zoom steps' range.
std::optional<double> ZoomPercent(std::string_view text)
{
    // Only one percent sign is taken off, so "150%%" still ends in one and is refused below.
    if (text.ends_with('%'))
        text.remove_suffix(1);
    double percent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
    // from_chars stops at the first character it cannot use, so the end must be reached as well:
    // "150x" is refused. It also accepts "nan", which would pass both range comparisons, hence the
    // isfinite test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(percent) ||
        percent < kLeastZoomPercent || percent > kMostZoomPercent)
        return std::nullopt;
    return percent / 100;
}

std::optional<int> DelaySeconds(std::string_view text)
{
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Whole numbers only: "2.5" stops at the point and is refused, and a number too large for int
    // comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < kLeastDelay ||
        seconds > kMostDelay)
        return std::nullopt;
    return seconds;
}

// Reads one of the start options into line; false when argument is none of them.
bool ReadStartOption(const std::string& argument, CommandLine& line)
{
    const auto complain = [&line](const std::string& complaint) {
        // Later mistakes do not replace the first one, so the user reads about the leftmost.
        if (line.complaint.empty())
            line.complaint = complaint;
    };
    if (argument == "--fit") {
        line.fit = true;
        // Dropping an earlier zoom here, and an earlier fit under --zoom=, is what makes the last
        // of the two count.
        line.zoom.reset();
    } else if (argument == "--full-screen") {
        line.fullScreen = true;
    } else if (argument == "--slideshow") {
        // A delay from an earlier "--slideshow=5" stays, since the bare option does not touch it.
        line.slideshow = true;
    } else if (const auto delay = OptionValue(argument, "--slideshow")) {
        line.slideshow = true;
        line.slideDelay = DelaySeconds(*delay);
        if (!line.slideDelay)
            complain("invalid slideshow delay '" + std::string(*delay) + "': give whole seconds from 1 to 300");
    } else if (argument == "--zoom") {
        complain("option '--zoom' needs a percentage, as in --zoom=200");
    } else if (const auto percent = OptionValue(argument, "--zoom")) {
        line.fit = false;
        line.zoom = ZoomPercent(*percent);
        if (!line.zoom)
            complain("invalid zoom '" + std::string(*percent) + "': give a percentage from 12.5 to 1600");
    } else {
        return false;
    }
    return true;
}

CommandLine Answer(CommandLine::Action action)
{
    // A fresh record, so paths and complaints gathered before --help or --version are left behind.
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
            // Only the first "--" is swallowed; from then on every argument is a path, even a
            // second "--".
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            return Answer(CommandLine::Action::Help);
        } else if (!optionsEnded && argument == "--version") {
            return Answer(CommandLine::Action::Version);
        } else if (!optionsEnded && argument == "--turn") {
            line.turn = true;
        } else if (!optionsEnded && argument == "--no-colour-profile") {
            line.plainColours = true;
        } else if (!optionsEnded && ReadStartOption(argument, line)) {
            // The record is already filled in. An option with a bad value also ends up here, with
            // its complaint noted, and so is not reported as unknown.
            continue;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (line.complaint.empty())
                line.complaint = "unknown option '" + argument + "'";
        } else {
            // A lone "-" and an empty argument are too short for the option test above, so they
            // count as paths.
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
           "Show a JPEG picture and step through the JPEG files of its folder.\n"
           "\n"
           "  FILE        open this picture; the JPEG files of its folder (.jpg, .jpeg,\n"
           "              .jpe, .jfif), in name order, become the list, even when the\n"
           "              picture itself cannot be shown\n"
           "  FILE...     several pictures: they become the list, in the order given,\n"
           "              starting at the first that can be shown\n"
           "  FOLDER      open the first picture of the folder, in name order, that can be\n"
           "              shown\n"
           "  --turn      start with \"Turn as the camera did\" on: pictures are turned\n"
           "              as their camera's orientation tag says (Ctrl+R turns it off)\n"
           "  --no-colour-profile\n"
           "              start with \"Colours as the picture's profile says\" off: pictures\n"
           "              show libjpeg's colours, unconverted\n"
           "  --fit       start with the picture fitted to the window\n"
           "  --zoom=PERCENT\n"
           "              start zoomed to PERCENT (12.5 to 1600)\n"
           "  --full-screen\n"
           "              start in full screen\n"
           "  --slideshow[=SECONDS]\n"
           "              start the slideshow, with a delay of SECONDS (1 to 300) when given\n"
           "  -h, --help  show this help and exit\n"
           "  --version   show the version and exit\n"
           "  --          end of options: what follows is a file name\n"
           "\n"
           "Qt's own options, such as -platform, -display and -style, work as well.\n"
           "Keys and more: man orlavo\n";
}

std::string VersionText()
{
    // The three pieces are joined at compile time, so ORLAVO_VERSION has to be defined as a string
    // literal.
    return "orlavo " ORLAVO_VERSION "\n";
}

std::string AbsolutePath(std::string_view path, std::string_view folder)
{
    std::string joined;
    // An empty path stands for the folder itself: with "/home/a" the result is "/home/a/".
    if (path.empty() || path.front() != '/') {
        joined = folder;
        joined += '/';
    }
    joined += path;

    std::string clean;
    std::size_t start = 0;
    // The comparison includes the size so that a start just past a final slash is still handled,
    // as an empty segment. After the last segment start is size + 1, which ends the loop.
    // "/a//./b" comes out as "/a/b".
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
    // One slash covers both cases, so "/" stays "/" and does not become "//".
    if (clean.empty() || namesFolder)
        clean += '/';
    return clean;
}
