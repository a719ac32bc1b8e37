#pragma once
// The options dialog: the proxy of the online session, kept in memory while
// the program runs and never stored.

#include "online/http_client.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;
class QPushButton;

namespace velmar::views {

class OptionsDialog : public QDialog {
    Q_OBJECT
  public:
    OptionsDialog(online::ProxySettings& proxy, QWidget* parent = nullptr);

    QLineEdit* addressEdit() const { return addressEdit_; }
    QSpinBox* portEdit() const { return portEdit_; }
    QLineEdit* userIdEdit() const { return userIdEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

  private:
    void storeProxy();

    online::ProxySettings& proxy_;
    QLineEdit* addressEdit_;
    QSpinBox* portEdit_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

} // namespace velmar::views
