// The main window's status bar and title: how many of the loaded caches the
// list shows, the GPX file, the distance unit and the filters that are on.
// It follows the list by itself: every change of the list's rows and every
// state change of the document brings it up to date.
#pragma once

#include <QObject>

class CKestravaDoc;
class QLabel;
class QMainWindow;

class CFrameStatus : public QObject {
  Q_OBJECT

 public:
  CFrameStatus(QMainWindow& frame, CKestravaDoc& doc);

  // Reads the list again; called by the signals, public for callers that
  // change what the list shows without a signal (a command ran).
  void update();

  QLabel* cachesLabel() const { return caches_; }
  QLabel* fileLabel() const { return file_; }
  QLabel* unitLabel() const { return unit_; }
  QLabel* filtersLabel() const { return filters_; }

 private:
  QMainWindow& frame_;
  CKestravaDoc& doc_;
  QLabel* caches_;
  QLabel* file_;
  QLabel* unit_;
  QLabel* filters_;
};
