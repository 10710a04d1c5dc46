#include "platform/picture/picture_document.h"

#include "platform/decoding/decode_memory.h"
#include "platform/failures.h"
#include "platform/files/file_bytes.h"
#include "platform/picture/jpeg_decoding.h"
#include "platform/picture/jpeg_image.h"

#include <new>
#include <optional>
#include <typeinfo>

namespace {

std::unique_ptr<TGraphic> AlwaysJpeg(const std::string&)
{
    return std::make_unique<TJPEGImage>();
}

PictureDocument::ClassChooser chooseClass = &AlwaysJpeg;

}  // namespace

PictureDocument::Subscription& PictureDocument::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        end();
        entries_ = std::move(other.entries_);
        id_ = other.id_;
    }
    return *this;
}

PictureDocument::Subscription::~Subscription()
{
    end();
}

void PictureDocument::Subscription::end()
{
    if (const std::shared_ptr<Entries> entries = entries_.lock()) {
        for (Entry& entry : entries->list)
            if (entry.id == id_)
                entry.observer.reset();
        if (entries->telling == 0)
            std::erase_if(entries->list, [](const Entry& entry) { return !entry.observer; });
    }
    entries_.reset();
}

PictureDocument::PictureDocument() : observers_(std::make_shared<Subscription::Entries>()) {}

// The picture goes first: its decoding stops before anything it tells is gone.
PictureDocument::~PictureDocument()
{
    graphic_.reset();
}

void PictureDocument::UseClasses(ClassChooser chooser)
{
    chooseClass = chooser;
}

PictureDocument::Subscription PictureDocument::Observe(Observer observer)
{
    const int id = ++lastId_;
    observers_->list.push_back({id, std::make_shared<const Observer>(std::move(observer))});
    return Subscription(observers_, id);
}

void PictureDocument::LoadFromFile(const std::string& path)
{
    LoadFromFile(path, nullptr, nullptr);
}

void PictureDocument::LoadFromFile(const std::string& path, std::shared_ptr<const FileBytes> bytes,
                                   std::unique_ptr<TGraphic> loaded)
{
    std::unique_ptr<TGraphic> chosen = chooseClass(path);
    const auto sameClass = [](const TGraphic& a, const TGraphic& b) { return typeid(a) == typeid(b); };
    if (loaded && sameClass(*loaded, *chosen)) {
        chosen = std::move(loaded);
    } else {
        // Refused only when it does not fit where the shown picture is let go.
        const ReplacedPictureMemory goes(graphic_ ? graphic_->HeldMemory() : 0);
        if (bytes)
            chosen->LoadFromBytes(std::move(bytes));
        else
            chosen->LoadFromFile(path);
    }
    Replace(path, std::move(chosen));
}

// Observers may come and go while they are told: one gone is told no more. Telling
// allocates nothing, so news that comes with memory short is never lost.
template <class Telling>
void PictureDocument::tell(const Telling& what)
{
    const std::shared_ptr<Subscription::Entries> observers = observers_;
    ++observers->telling;
    struct Done {
        Subscription::Entries& observers;
        ~Done()
        {
            if (--observers.telling == 0)
                std::erase_if(observers.list, [](const Subscription::Entry& entry) { return !entry.observer; });
        }
    } done{*observers};
    for (std::size_t i = 0; i < observers->list.size(); ++i)
        if (const std::shared_ptr<const Observer> observer = observers->list[i].observer)
            what(*observer);
}

GraphicEvents PictureDocument::Events()
{
    GraphicEvents events;
    events.changed = [this](const QRect& pixels) {
        tell([&pixels](const Observer& observer) {
            if (observer.rows)
                observer.rows(pixels);
        });
    };
    events.failed = [this](const std::string& message) { failed(message); };
    events.ended = [this] { enter(Settled()); };
    events.started = [this] { enter(State::Decoding, true); };
    events.drawnSoon = drawnSoon_;
    return events;
}

void PictureDocument::Replace(const std::string& path, std::unique_ptr<TGraphic> loaded)
{
    loaded->SetDecodeScale(loadScale_);
    // What can fail to allocate is made while the old picture still stands.
    std::string heldPath = path;
    std::optional<GraphicEvents> events;
    if (background_)
        events = Events();
    // The old picture goes first: its decoding stops before the new one starts.
    graphic_ = std::move(loaded);
    path_ = std::move(heldPath);
    ++loads_;
    enter(State::Loading, true);
    if (events) {
        // From here the new picture is held whatever happens, so the views that
        // follow the held picture never keep the old one; a decoding that cannot
        // start is reported as a decoding's failure is.
        try {
            graphic_->StartDecoding(std::move(*events));
        } catch (const std::bad_alloc&) {
            failed(EOutOfMemory().message());
        } catch (const Exception& failure) {
            failed(failure.message());
        }
    }
    // A picture with nothing to decode, or one decoded ahead of need, settles here.
    if (state_ == State::Loading)
        enter(Settled());
}

void PictureDocument::failed(const std::string& message) noexcept
{
    try {
        failure_ = message;
        enter(State::Failed);
    } catch (...) {
        // Nothing is left to report it with.
    }
}

PictureDocument::State PictureDocument::Settled() const
{
    if (!graphic_)
        return State::Empty;
    const TJPEGImage* jpeg = Jpeg();
    if (!jpeg)
        return State::Complete;
    const JpegDecoding* decoding = jpeg->Decoding();
    if (!jpeg->IsDecoded())
        return decoding ? State::Decoding : State::Loading;
    const bool failed = decoding ? decoding->State() == DecodingState::Failed : !jpeg->DecodeFailure().empty();
    return failed ? State::Failed : State::Complete;
}

void PictureDocument::enter(State to, bool afresh)
{
    if (to == state_ && !afresh)
        return;
    const State from = state_;
    state_ = to;
    if (to != State::Failed)
        failure_.clear();
    else if (const TJPEGImage* jpeg = Jpeg(); jpeg && failure_.empty())
        failure_ = jpeg->DecodeFailure();
    tell([from, to](const Observer& observer) {
        if (observer.entered)
            observer.entered(from, to);
    });
}

void PictureDocument::Clear()
{
    graphic_.reset();
    path_.clear();
    ++loads_;
    enter(State::Empty);
}

TJPEGImage* PictureDocument::Jpeg() const
{
    return dynamic_cast<TJPEGImage*>(graphic_.get());
}

bool PictureDocument::IsDecoded() const
{
    const TJPEGImage* jpeg = Jpeg();
    return !jpeg || jpeg->IsDecoded();
}
