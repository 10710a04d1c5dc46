// The picture information panel's time to show: Ctrl+I's command on a 24 MP
// camera-like photograph (6000 x 4000, with a camera's EXIF data and an embedded
// Display P3 profile) already shown, until the panel is painted with its facts.
// Each round shows the picture anew, so the facts are read again. Beside it, the
// facts read alone from the file's bytes.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/controls/t_image.h"
#include "platform/facts/picture_facts.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/icc_fixtures.h"
#include "view/information_panel.h"
#include "view/picture_information.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kDefaultRounds = 11;
constexpr double kTarget = 16;  // ms from the key's command to the painted panel

// The segment FF <marker> with `contents`, put right after the start of image.
void InsertSegment(std::vector<unsigned char>& jpeg, unsigned char marker, const std::vector<unsigned char>& contents)
{
    const std::size_t length = contents.size() + 2;
    std::vector<unsigned char> segment = {0xFF, marker, static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(length)};
    segment.insert(segment.end(), contents.begin(), contents.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
}

std::vector<unsigned char> CameraPhoto()
{
    std::vector<unsigned char> jpeg = MakePhotoJpeg({6000, 4000, false, false});
    std::vector<unsigned char> icc = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    const icc_fixtures::Bytes profile = icc_fixtures::DisplayP3();
    icc.insert(icc.end(), profile.begin(), profile.end());
    InsertSegment(jpeg, 0xE2, icc);
    InsertSegment(jpeg, 0xE1, CameraExifApp1(ACameraShot()).app1);
    return jpeg;
}

int RunInformation(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    ScratchFolder folder;
    const std::string path = folder.FilePath("camera.jpg");
    std::printf("generating a 24 MP camera-like JPEG (6000 x 4000, EXIF, Display P3 profile)...\n");
    std::fflush(stdout);
    const std::vector<unsigned char> jpeg = CameraPhoto();
    if (!folder.IsValid() || !WriteBytes(path, jpeg))
        return 1;

    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    InformationPanel& panel = *window.Information->Panel();
    std::vector<double> shown, factsAlone;
    try {
        for (int round = -1; round < rounds; ++round) {  // round -1 warms caches, uncounted
            ShowPicture(window, path);
            const auto* picture = window.Image1->Picture().Jpeg();
            while (picture && !picture->IsDecoded())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QCoreApplication::processEvents();
            const double open = MillisecondsOf([&] {
                window.Information->Toggle();
                panel.repaint();
            });
            window.Information->Toggle();
            QCoreApplication::processEvents();
            const double alone = MillisecondsOf([&] { ReadPictureFacts(jpeg); });
            if (round < 0)
                continue;
            shown.push_back(open);
            factsAlone.push_back(alone);
        }
    } catch (const Exception& failure) {
        std::fprintf(stderr, "information: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    frmMain = nullptr;
    std::printf("load: %s; %d rounds; %zu bytes\n", LoadAverage().c_str(), rounds, jpeg.size());
    const Spread panelTimes = SpreadOf(shown);
    const Spread factTimes = SpreadOf(factsAlone);
    std::printf("facts read alone          %8.2f ms  [%6.2f..%6.2f]\n", factTimes.median, factTimes.min,
                factTimes.max);
    std::printf("panel: Ctrl+I to painted  %8.2f ms  [%6.2f..%6.2f]  (median; target <= %.0f ms)\n",
                panelTimes.median, panelTimes.min, panelTimes.max, kTarget);
    return panelTimes.median <= kTarget ? 0 : 1;
}

const BenchmarkRegistration registration(
    "information", "the picture information panel shown for a 24 MP camera file (<= 16 ms) [--rounds N]",
    RunInformation);

}  // namespace
