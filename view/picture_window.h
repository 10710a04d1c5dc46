#pragma once
// What the views need of the main window: its picture control and the area that
// holds it, the workspace behind them (the picture area's whole room under the
// toolbar), the client area they fit into (its size, its scroll bars, and its
// signal when it is resized), and the window itself (its screen and device pixel
// ratio; it owns the full-screen view and the context menu).
class QWidget;
class TFormClient;
class TImage;
class TScrollBox;

struct PictureWindow {
    QWidget* window = nullptr;
    TImage* image = nullptr;       // Image1
    TScrollBox* area = nullptr;    // ScrollBox1
    TFormClient* client = nullptr;
    QWidget* workspace = nullptr;  // behind ScrollBox1, under the toolbar
};
