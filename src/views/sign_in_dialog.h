#pragma once
// The sign-in dialog: provider, ID and password; stores them (the password
// enciphered), signs in and opens the download window.

#include "views/online_session.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmar::views {

class SignInDialog : public QDialog {
    Q_OBJECT
  public:
    SignInDialog(OnlineSession& session, QWidget* parent = nullptr);

    QComboBox* providerList() const { return providerList_; }
    QLineEdit* userIdEdit() const { return userIdEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QLabel* waitMessage() const { return waitMessage_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* proxyButton() const { return proxyButton_; }

    void signIn();
    void editProxy();

  private:
    void updateOK();

    OnlineSession& session_;
    QComboBox* providerList_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
    QLabel* waitMessage_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* proxyButton_;
};

// The download command after its notice: the sign-in dialog, modal.
void showSignIn(OnlineSession& session, QWidget* parent);

} // namespace velmar::views
