#pragma once
// The open-picture dialog: a file dialog with a filter text of our own, any
// typed file name accepted, and a preview pane beside its file list. What it
// remembers (FilterIndex, FileName) lasts one run of the program, nothing more.
#include <QObject>

#include <string>

class QWidget;

class TOpenPictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QObject* parent = nullptr);

    // "Text shown|patterns|Text shown|patterns|...", patterns separated by ";".
    std::string Filter;
    // 1-based entry of Filter selected at the start of a run; a confirmed run
    // stores the entry selected at that moment.
    int FilterIndex = 1;
    // A confirmed run stores the chosen file's absolute path (bytes, as the file
    // system names it); each run starts with it filled in, in its folder.
    std::string FileName;

    // Runs the dialog modally. True when the user confirmed a file name; a
    // cancel changes nothing.
    bool Execute(QWidget* parent);
};
