/*
 * Lets the user pick the map's tile source through a working copy of the options. The caller fills
 * options, OnInitDialog spreads them over the widgets, and accept gathers the widgets into a fresh
 * copy that replaces options only after its check passes. Cancel and a refused address therefore
 * leave options as they were. The radio buttons carry the TileSourceKind values as their group
 * ids, which is how the choice travels both ways.
 */
#include "app/map/map_source_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"

namespace {

// The layout reparents edit to the returned row, so the row owns both widgets the click handler
// captures. The row is also the connection's context, which ends the connection with it.
QWidget* withBrowse(QWidget* parent, QLineEdit* edit, bool folder) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  auto* browse = new QPushButton("Browse...", row);
  layout->addWidget(browse);
  QObject::connect(browse, &QPushButton::clicked, row, [row, edit, folder] {
    const QString chosen = folder ? QFileDialog::getExistingDirectory(row, "Tile Folder", edit->text())
                                  : QFileDialog::getOpenFileName(row, "MBTiles File", edit->text(),
                                                                 "MBTiles files (*.mbtiles);;All files (*)");
    // A cancelled picker returns an empty string, which must not wipe the path already typed.
    if (!chosen.isEmpty()) edit->setText(chosen);
  });
  return row;
}

}  // namespace

CMapSourceDlg::CMapSourceDlg(QtPlatform& platform, QWidget* parent)
    : CNonFSDialog(platform, parent),
      sources_(new QButtonGroup(this)),
      url_(new QLineEdit(this)),
      attribution_(new QLineEdit(this)),
      mbtiles_(new QLineEdit(this)),
      folder_(new QLineEdit(this)),
      cacheMegabytes_(new QSpinBox(this)) {
  setWindowTitle("Map Source");
  url_->setObjectName("url");
  url_->setMinimumWidth(360);
  attribution_->setObjectName("attribution");
  mbtiles_->setObjectName("mbtiles");
  folder_->setObjectName("folder");
  cacheMegabytes_->setObjectName("cacheMegabytes");
  // The range has to stand before OnInitDialog sets the value, because the spin box clamps to it:
  // a stored 5 shows as 10, and OK then writes 10 back.
  cacheMegabytes_->setRange(10, 10000);
  cacheMegabytes_->setSuffix(" MB");

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The order here is the order on screen only; the ids come from the enum values, so rows can be
  // rearranged freely.
  const std::pair<map::TileSourceKind, const char*> kinds[] = {{map::TileSourceKind::Online, "&Tile server"},
                                                               {map::TileSourceKind::MbTiles, "&MBTiles file"},
                                                               {map::TileSourceKind::Folder, "Tile &folder"},
                                                               {map::TileSourceKind::None, "&No tiles"}};
  for (const auto& [kind, caption] : kinds) {
    auto* button = new QRadioButton(caption, this);
    button->setObjectName(map::sourceName(kind));
    // OnInitDialog looks the button up by this id and accept casts the id back to the enum, so
    // both rely on it being the plain enum value.
    sources_->addButton(button, static_cast<int>(kind));
    switch (kind) {
      case map::TileSourceKind::Online: form->addRow(button, url_); form->addRow("Attribution", attribution_);
        form->addRow("Disk cache", cacheMegabytes_); break;
      case map::TileSourceKind::MbTiles: form->addRow(button, withBrowse(this, mbtiles_, false)); break;
      case map::TileSourceKind::Folder: form->addRow(button, withBrowse(this, folder_, true)); break;
      case map::TileSourceKind::None: form->addRow(button); break;
    }
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CMapSourceDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CMapSourceDlg::reject);
}

// A source value without a button leaves the group unchecked instead of failing; the other fields
// are filled whatever the source, so switching kinds loses nothing.
void CMapSourceDlg::OnInitDialog() {
  if (QAbstractButton* button = sources_->button(static_cast<int>(options.source))) button->setChecked(true);
  url_->setText(QString::fromStdString(options.url));
  attribution_->setText(QString::fromStdString(options.attribution));
  mbtiles_->setText(QString::fromStdString(options.mbtilesPath));
  folder_->setText(QString::fromStdString(options.folderPath));
  cacheMegabytes_->setValue(options.cacheMegabytes);
}

// Starts from a copy of options so that a field without a widget here keeps its value.
void CMapSourceDlg::accept() {
  map::MapOptions chosen = options;
  // checkedId is -1 when no button is checked; max turns that into 0 so the cast never sees a
  // negative value.
  chosen.source = static_cast<map::TileSourceKind>(std::max(0, sources_->checkedId()));
  chosen.url = url_->text().trimmed().toStdString();
  chosen.attribution = attribution_->text().toStdString();
  chosen.mbtilesPath = mbtiles_->text().trimmed().toStdString();
  chosen.folderPath = folder_->text().trimmed().toStdString();
  chosen.cacheMegabytes = cacheMegabytes_->value();
  // Only the online source needs a usable template. With another kind chosen, a half-typed address
  // is stored as it stands.
  if (chosen.source == map::TileSourceKind::Online && !map::validUrlTemplate(chosen.url)) {
    platform().messageBox(u"The tile server's address must start with http:// or https:// and hold {z}, {x} and {y}.",
                          u"Map Source", MessageIcon::Warning, MessageButtons::Ok);
    // Leaving without the base class's accept is what keeps the dialog open.
    return;
  }
  options = chosen;
  CNonFSDialog::accept();
}
