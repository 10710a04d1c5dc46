// The display's colour profile, as colour tools publish it on the X root window,
// converts what the real program shows, and a change of it converts the shown
// picture again: read back from the screen.
#include "platform/colour/lcms_limits.h"
#include "tests/support/icc_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QGuiApplication>
#include <QtTest>

#include <lcms2.h>
#include <xcb/xcb.h>

#include <cstring>

namespace {

// Qt's own connection, borrowed and not to be closed here. It is null when Qt does not run on X11,
// and the functions below use it unchecked, so the test verifies it first.
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Takes the first screen the server lists.
xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

xcb_atom_t ProfileAtom()
{
    const char name[] = "_ICC_PROFILE";
    // The 0 asks the server to create the atom if nobody has named it yet, and the length leaves
    // out the string's closing zero. The call waits for the server's answer.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns an xcb reply and must free it; freeing null does nothing.
    std::free(reply);
    return atom;
}

// An empty profile removes the property, while any other replaces it whole. Format 8 makes the
// length a count of bytes.
void PublishDisplayProfile(const icc_fixtures::Bytes& profile)
{
    if (profile.empty())
        xcb_delete_property(Connection(), Root(), ProfileAtom());
    else
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, Root(), ProfileAtom(), XCB_ATOM_CARDINAL, 8,
                            static_cast<uint32_t>(profile.size()), profile.data());
    // Requests wait in a buffer on this side, so without a flush the program might not hear of the
    // change while the test waits for it.
    xcb_flush(Connection());
}

// sRGB to the display's profile, as LittleCMS converts it.
QRgb OnDisplay(QRgb colour, const icc_fixtures::Bytes& display)
{
    cmsHPROFILE source = cmsCreate_sRGBProfile();
    cmsHPROFILE target = cmsOpenProfileFromMem(display.data(), static_cast<cmsUInt32Number>(display.size()));
    // Intent and flags come from the platform's header, so the expected colour follows when they
    // change there.
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, target, TYPE_RGB_8,
                                                 ChooseIntent(source, target, INTENT_PERCEPTUAL), kLcmsTransformFlags);
    const unsigned char in[3] = {static_cast<unsigned char>(qRed(colour)), static_cast<unsigned char>(qGreen(colour)),
                                 static_cast<unsigned char>(qBlue(colour))};
    unsigned char out[3] = {};
    cmsDoTransform(transform, in, out, 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    return qRgb(out[0], out[1], out[2]);
}

// Up to two steps of difference in each channel count as equal: 200 and 202 match, 200 and 203 do
// not. Alpha is ignored.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

}  // namespace

class RealColoursTest : public QObject {
    Q_OBJECT

private slots:
    void theDisplaysProfileConvertsTheShownPicture()
    {
        QVERIFY(Connection());
        TempDir dir;
        // One colour all over lets a single pixel stand for the whole picture.
        const Bytes jpeg = MakeJpeg({.width = 300, .height = 200, .colors = JpegColors::Solid, .solid = qRgb(200, 60, 40)});
        const std::string path = dir.Write("solid.jpg", jpeg);
        const ReferenceDecode plain = DecodeWithLibjpeg(jpeg, false);
        // JPEG coding can shift a colour slightly, so the decoded pixel is the reference, not the
        // colour asked for.
        const QRgb asDecoded = qRgb(plain.pixels[0], plain.pixels[1], plain.pixels[2]);
        const icc_fixtures::Bytes wide = icc_fixtures::DisplayP3();
        const QRgb onWide = OnDisplay(asDecoded, wide);
        // If the two colours were this close, an unconverted picture would pass the checks below.
        QVERIFY(!Near(onWide, asDecoded));

        // Published before the program starts, to test the profile found at startup; the later
        // calls test a change while it runs.
        PublishDisplayProfile(wide);
        RealWindow program(QString(), {QString::fromStdString(path)}, QStringLiteral("^solid\\.jpg$"));
        QVERIFY2(program.started(), "no window titled with the picture appeared");
        const QPoint inPicture = program.geometry().topLeft() + QPoint(100, 24 + 100);
        // The program repaints in its own time, so the screen is grabbed again until the colour
        // fits or the wait ends. Converted colours are compared with Near, plain ones exactly.
        const auto shows = [&](QRgb colour, bool exactly) {
            return RealWindow::waitUntil([&] {
                const QRgb pixel = program.grabScreen().pixel(inPicture);
                return exactly ? pixel == colour : Near(pixel, colour);
            });
        };
        QVERIFY2(shows(onWide, false), "the picture did not show in the display's colours");

        // Taken away: sRGB again, libjpeg's pixels exactly; back again: converted.
        PublishDisplayProfile({});
        QVERIFY2(shows(asDecoded, true), "the picture did not show its plain pixels once the profile went");
        PublishDisplayProfile(wide);
        QVERIFY2(shows(onWide, false), "the picture was not converted again");

        // The property belongs to the root window and would outlive this test on the same X
        // server.
        PublishDisplayProfile({});
        program.click(QPoint(25 + 12, 12));  // the exit button
        QCOMPARE(program.waitForExit(kPatience), 0);
    }
};

// Connection() needs the GUI application object that this main creates.
QTEST_MAIN(RealColoursTest)
#include "test_real_colours.moc"
