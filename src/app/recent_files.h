// File > Recent Files: the last ten GPX files the list showed, newest first,
// kept in Desktop.ini beside the settings ("recent/files"). Picking one
// loads it as Load GPX File would; one that is gone is said so and dropped.
#pragma once

#include <QObject>
#include <QStringList>

class CKestravaDoc;
class QMenu;

class CRecentFiles : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxFiles = 10;

  // Fills `menu` each time it opens and follows the view's loads.
  CRecentFiles(CKestravaDoc& doc, QMenu& menu);

  QStringList files() const;
  // Puts the file first (once), keeping at most kMaxFiles.
  void add(const QString& path);
  void remove(const QString& path);
  void clear();

 private:
  void fillMenu();
  void open(const QString& path);
  void store(const QStringList& files);

  CKestravaDoc& doc_;
  QMenu& menu_;
  QString lastShown_;
};
