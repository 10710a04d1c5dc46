#pragma once
// A picture's pixels as a view shows them: its decoded bitmap scaled smoothly to a
// given size and turned by an orientation. Small pictures are made at once; larger
// ones on a thread of their own, within the memory rule, while the view goes on
// drawing what it has. A newer request or picture drops the work under way. What
// was made last is kept for repaints. A picture may bring what was made of it
// ahead of need (TJPEGImage::MadeAhead): that is taken, not made again.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <atomic>
#include <memory>

class TJPEGImage;

class ShownBitmap {
public:
    enum class Priority { Shown, Ahead };
    // ready: called on the window's thread when a picture made in the background
    // has arrived. Made Ahead of need, it runs at the priority of preparations.
    explicit ShownBitmap(std::function<void()> ready, Priority priority = Priority::Shown);
    // Stops the work under way, without waiting for it.
    ~ShownBitmap();
    ShownBitmap(const ShownBitmap&) = delete;
    ShownBitmap& operator=(const ShownBitmap&) = delete;

    // `picture`'s pixels at exactly `size` screen pixels, turned by `orientation`,
    // once its decoding has ended (whatever scale it decoded at). Null until made,
    // and when there is nothing to show; asking starts the making.
    QImage At(const TJPEGImage* picture, QSize size, int orientation);
    // The same once made, without starting anything: null until then.
    QImage Ready(const TJPEGImage* picture, QSize size, int orientation) const;
    // What was made last from `picture`'s bitmap, whatever size and turn it was
    // asked at (its turn in orientation); null when none.
    QImage LastMade(const TJPEGImage* picture, int& orientation) const;
    // Whether what was last asked for is made, or will never be (nothing to make,
    // or no memory for it).
    bool IsSettled() const { return !working_; }
    // Forgets the picture and stops the work under way.
    void Drop();

    // Whether a bitmap of `stored` size shown at `size` turned by `orientation` is
    // made anew here (it shows smaller than stored); otherwise a view draws the
    // bitmap itself through a transform.
    static bool MadeAnew(QSize stored, int orientation, QSize size);

private:
    struct Request {
        std::int64_t source = 0;  // the bitmap it is made from
        QSize size;
        int orientation = 1;
        bool operator==(const Request&) const = default;
    };
    struct Link {
        ShownBitmap* owner;
    };

    void take(const Request& request, const QImage& made);
    void stopWork();

    std::function<void()> ready_;
    Priority priority_;
    Request asked_;
    Request made_;
    QImage image_;
    bool working_ = false;
    std::shared_ptr<Link> link_;
    std::shared_ptr<std::atomic<bool>> stop_;
};
