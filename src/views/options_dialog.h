#pragma once
// The options dialog: the proxy of the online session, kept in memory while
// the program runs and never stored. Opened from the main window it also
// edits two stored settings: the history database on a server shared by
// several PCs, and the CA file of the provider's HTTPS; each is tried before
// it is kept.

#include "data/result.h"
#include "online/http_client.h"
#include "widgets/prompts.h"

#include <QDialog>

#include <filesystem>

class QLineEdit;
class QSpinBox;
class QPushButton;

namespace velmar::views {

class OptionsDialog : public QDialog {
    Q_OBJECT
  public:
    // The proxy only (from the sign-in dialog).
    OptionsDialog(online::ProxySettings& proxy, QWidget* parent = nullptr);
    // The proxy and the stored settings; the history server is tried from
    // `home`, and problems are told through `prompts`.
    OptionsDialog(online::ProxySettings& proxy, const std::filesystem::path& home,
                  widgets::Prompts& prompts, QWidget* parent = nullptr);

    QLineEdit* historyServerEdit() const { return historyServerEdit_; }
    QLineEdit* historyUserEdit() const { return historyUserEdit_; }
    QLineEdit* historyPasswordEdit() const { return historyPasswordEdit_; }
    QLineEdit* caFileEdit() const { return caFileEdit_; }

    QLineEdit* addressEdit() const { return addressEdit_; }
    QSpinBox* portEdit() const { return portEdit_; }
    QLineEdit* userIdEdit() const { return userIdEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

  private:
    void build();
    void buildStoredSettings();
    void storeProxy();
    // Checks the CA file and tries the history server, then stores both.
    Status storeSettings();

    online::ProxySettings& proxy_;
    QLineEdit* addressEdit_;
    QSpinBox* portEdit_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    std::filesystem::path home_;
    widgets::Prompts* prompts_ = nullptr;
    QLineEdit* historyServerEdit_ = nullptr;
    QLineEdit* historyUserEdit_ = nullptr;
    QLineEdit* historyPasswordEdit_ = nullptr;
    QLineEdit* caFileEdit_ = nullptr;
};

} // namespace velmar::views
