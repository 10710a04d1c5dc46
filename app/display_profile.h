#pragma once
// The display's colour profile, as colour-calibration tools and desktops publish it
// under X: the root window's _ICC_PROFILE property (_ICC_PROFILE_n for the n-th
// screen). Read at start and followed while the program runs; elsewhere, or
// without one, the display is sRGB.
#include "platform/colour/colour_profile.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <memory>

class QWidget;

class DisplayProfile : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // For the screen `window` is on.
    explicit DisplayProfile(QWidget& window);
    ~DisplayProfile() override;

    // None for sRGB: no X, no property, or one that is no usable RGB profile.
    const std::shared_ptr<const ColourProfile>& Profile() const { return profile_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The property changed to another profile (or went away).
    void Changed();

private:
    void Read();

    QWidget& window_;
    std::uint32_t root_ = 0;
    std::uint32_t atom_ = 0;
    std::shared_ptr<const ColourProfile> profile_;
};
