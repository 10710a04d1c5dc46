#pragma once
// One picture and where it stands. Holds at most one picture object, replaced only
// by a load that succeeds, and with it its decoding and bitmap; announces each
// state it enters, once, to its observers, on the window's thread: views, the
// picture made ready ahead and the folder's watch follow it from there.
#include "platform/picture/graphic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QRect;
class TJPEGImage;

class PictureDocument {
public:
    // Empty: no picture. Loading: a new picture is in place, its decoding not
    // started (without background decoding it decodes at its first draw).
    // Decoding: a decoding is under way. Complete: nothing more to decode (also a
    // picture that decodes nothing). Failed: its decoding failed, or could not start.
    enum class State { Empty, Loading, Decoding, Complete, Failed };
    // Whether entering `to` from `from` is a decoding's end (a picture with nothing
    // to decode has none).
    static bool EndsDecoding(State from, State to)
    {
        return from == State::Decoding && (to == State::Complete || to == State::Failed);
    }

    struct Observer {
        // The document entered `to` from `from`. Every new picture enters Loading,
        // and every decoding started afresh (at another scale, in other colours)
        // enters Decoding, even from the same state.
        std::function<void(State from, State to)> entered;
        // These pixels of the bitmap changed: its decoding's rows came.
        std::function<void(const QRect& pixels)> rows = {};
    };
    // Observes for as long as it lives; the document may go first.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class PictureDocument;
        struct Entry {
            int id;
            std::shared_ptr<const Observer> observer;
        };
        struct Entries {
            std::vector<Entry> list;
            int telling = 0;  // while told, a subscription that ends leaves a gap
        };
        Subscription(std::weak_ptr<Entries> entries, int id) : entries_(std::move(entries)), id_(id) {}
        void end();

        std::weak_ptr<Entries> entries_;
        int id_ = 0;
    };

    PictureDocument();
    ~PictureDocument();
    PictureDocument(const PictureDocument&) = delete;
    PictureDocument& operator=(const PictureDocument&) = delete;

    // Makes the picture object for a path (by its extension, say); fails with
    // EInvalidGraphic for a path it has none for.
    using ClassChooser = std::unique_ptr<TGraphic> (*)(const std::string& path);
    // Set once at start-up; until then every file is taken for a JPEG picture.
    static void UseClasses(ClassChooser chooser);

    [[nodiscard]] Subscription Observe(Observer observer);
    State CurrentState() const { return state_; }

    // Chooses the picture class for the path and loads the file into a new object.
    // On failure the held picture stays as it was. With background decoding on,
    // the new picture starts decoding once it replaced the old one.
    void LoadFromFile(const std::string& path);
    // The same from the file's bytes read already. `loaded` is the file loaded
    // already (by a probe, or made ready ahead of need): it is kept in place of a
    // new object when it is of the class the path chooses.
    void LoadFromFile(const std::string& path, std::shared_ptr<const FileBytes> bytes,
                      std::unique_ptr<TGraphic> loaded = {});
    TGraphic* Graphic() const { return graphic_.get(); }
    // The picture as a JPEG, the one kind that decodes; none for any other.
    TJPEGImage* Jpeg() const;
    // Holds no picture from now on (its decoding stops).
    void Clear();
    // The file the held picture was loaded from; empty when none is held.
    const std::string& Path() const { return path_; }
    // Counts the loads that succeeded: a new value means a new picture object, even
    // where it took the place (and the address) of an old one.
    unsigned Loads() const { return loads_; }

    // Every picture loaded from now on decodes in the background, its news announced;
    // drawnSoon tells whether a draw of it follows soon (see GraphicEvents).
    void DecodeInBackground(std::function<bool()> drawnSoon = {})
    {
        background_ = true;
        drawnSoon_ = std::move(drawnSoon);
    }
    // Pictures loaded from now on decode at eighths/8 of their size.
    void SetLoadScale(int eighths) { loadScale_ = eighths; }

    // The held picture has nothing more to decode (or is none).
    bool IsDecoded() const;
    // Why the held picture failed; empty unless Failed.
    const std::string& Failure() const { return failure_; }

private:
    void Replace(const std::string& path, std::unique_ptr<TGraphic> loaded);
    GraphicEvents Events();
    void failed(const std::string& message) noexcept;
    // Where the held picture stands, read from it.
    State Settled() const;
    void enter(State to, bool afresh = false);
    template <class Telling>
    void tell(const Telling& what);

    std::unique_ptr<TGraphic> graphic_;
    std::string path_;
    std::string failure_;
    State state_ = State::Empty;
    bool background_ = false;
    std::function<bool()> drawnSoon_;
    int loadScale_ = 8;
    unsigned loads_ = 0;
    std::shared_ptr<Subscription::Entries> observers_;
    int lastId_ = 0;
};
