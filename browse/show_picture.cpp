#include "browse/show_picture.h"

#include "app/main_window.h"
#include "view/view_modes.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "platform/picture/jpeg_image.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"

void ShowPicture(TfrmMain& form, const std::string& path)
{
    // The probe reads the header for the size; it is released on every path.
    TJPEGImage probe;
    probe.LoadFromFile(path);
    // The view modes choose the scale the picture decodes at and the area's size.
    const QSize size(probe.Width(), probe.Height());
    const int orientation = probe.Orientation();
    form.Image1->Picture().SetLoadScale(form.Views->DecodeScaleFor(size, orientation));
    form.Image1->Picture().LoadFromFile(path);
    form.Image1->update();
    const QSize box = form.Views->PictureShown(size, orientation);
    form.ScrollBox1->SetWidth(box.width());
    form.ScrollBox1->SetHeight(box.height());
}

void ShowCurrentPicture(TfrmMain& form)
{
    const std::string entry = EntryAt(*PictureFiles, PictureIndex);
    ShowPicture(form, entry);
    form.Edit2->setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
    form.SetCaption(SplitPath(entry).fileName);
}
