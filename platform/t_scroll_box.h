#pragma once
// The picture area: a box with a 2-pixel sunken edge whose one child fills its inside.
#include <QFrame>

class TScrollBox : public QFrame {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent);
    // The box's outer size; its child follows as the inside, never below 0 x 0.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetClient(QWidget* client);

signals:
    void Resized();

private:
    void sizeChanged();

    QWidget* client_ = nullptr;
};
