#include "app/device/send_to_device_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "device/device_send.h"
#include "platform/qt/qt_platform.h"

CSendToDeviceDlg::CSendToDeviceDlg(QtPlatform& platform, QWidget* parent)
    : CNonFSDialog(platform, parent),
      deviceList_(new QComboBox(this)),
      nameBox_(new QLineEdit(this)),
      waypointsBox_(new QCheckBox("With additional &waypoints (NAME-wpts.gpx)", this)),
      folderButton_(new QPushButton("Choose &Folder...", this)),
      sendButton_(new QPushButton("&Send", this)) {
  setWindowTitle("Send to GPS Device");
  deviceList_->setObjectName("devices");
  deviceList_->setMinimumContentsLength(30);
  deviceList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  nameBox_->setObjectName("name");
  waypointsBox_->setObjectName("withWaypoints");
  folderButton_->setObjectName("chooseFolder");
  folderButton_->setAutoDefault(false);
  sendButton_->setObjectName("send");
  sendButton_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);

  auto* deviceLabel = new QLabel("&Device:", this);
  deviceLabel->setBuddy(deviceList_);
  auto* nameLabel = new QLabel("File &name:", this);
  nameLabel->setBuddy(nameBox_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(deviceLabel, 0, 0);
  grid->addWidget(deviceList_, 0, 1);
  grid->addWidget(folderButton_, 0, 2);
  grid->addWidget(nameLabel, 1, 0);
  grid->addWidget(nameBox_, 1, 1, 1, 2);
  grid->addWidget(waypointsBox_, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(sendButton_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 3);

  connect(folderButton_, &QPushButton::clicked, this, &CSendToDeviceDlg::chooseFolder);
  connect(sendButton_, &QPushButton::clicked, this, &CSendToDeviceDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CSendToDeviceDlg::reject);
}

void CSendToDeviceDlg::OnInitDialog() {
  deviceList_->clear();
  for (const GpsDevice& device : devices) deviceList_->addItem(QString::fromStdString(deviceLabel(device)));
  if (chosen >= 0 && chosen < deviceList_->count()) deviceList_->setCurrentIndex(chosen);
  nameBox_->setText(QString::fromStdString(name));
  waypointsBox_->setChecked(withWaypoints);
  updateSendButton();
}

void CSendToDeviceDlg::chooseFolder() {
  FileDialogRequest request;
  request.title = u"Folder of the GPS Device";
  if (const int index = deviceList_->currentIndex(); index >= 0 && index < static_cast<int>(devices.size()))
    request.initialPath = devices[static_cast<size_t>(index)].root;
  const std::optional<std::string> folder = platform().folderDialog(request);
  if (!folder || folder->empty()) return;
  chosenFolder = *folder;
  devices.push_back(deviceAt(*folder));
  deviceList_->addItem(QString::fromStdString(deviceLabel(devices.back())));
  deviceList_->setCurrentIndex(deviceList_->count() - 1);
  updateSendButton();
}

void CSendToDeviceDlg::updateSendButton() { sendButton_->setEnabled(deviceList_->count() > 0); }

void CSendToDeviceDlg::accept() {
  if (deviceFileName(nameBox_->text().toStdString()).empty()) {
    platform().messageBox(
        u"\"" + toU16(nameBox_->text()) + u"\" is no file name. Give a name such as kestrava.gpx, without a folder.",
        u"Send to GPS Device", MessageIcon::Exclamation, MessageButtons::Ok);
    nameBox_->setFocus();
    return;
  }
  if (deviceList_->currentIndex() < 0) return;
  chosen = deviceList_->currentIndex();
  name = nameBox_->text().toStdString();
  withWaypoints = waypointsBox_->isChecked();
  CNonFSDialog::accept();
}
