#pragma once
// The picture area: a box with a 2-pixel sunken edge whose one child fills its inside.
#include <QFrame>

class TScrollBox : public QFrame {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent);
    // The box's outer size in screen pixels, so a picture's pixels span it one to
    // one on a scaled screen too; its child follows as the inside, never below 0 x 0.
    void SetWidth(int pixels);
    void SetHeight(int pixels);
    // Both sides in one step: no half-set size for the window's scroll range to
    // follow for a moment.
    void SetSize(QSize pixels);
    void SetClient(QWidget* client);
    // Moves the box (its parent's coordinates); the window's scroll range follows.
    void MoveTo(QPoint position);

signals:
    // The box's size or place changed.
    void Resized();

private:
    void sizeChanged();
    int toLayoutUnits(int pixels) const;

    QWidget* client_ = nullptr;
};
