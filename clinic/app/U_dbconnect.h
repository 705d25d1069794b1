#pragma once

#include "clinic/common/DatabaseLocation.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// 数据库连接: where the clinic data is now, and where Mazurel finds it from
// the next start on (kept in li.ini, never with a password).
//   lblCurrent        the data open now: file name and folder, or server and
//                     database
//   lblSource         where that came from (MAZUREL_DATABASE, li.ini or the
//                     default), and that the variable overrides li.ini
//   rbLocalFile       "本机文件 OK.db": the working folder's file
//   rbServer          a server: edHost 主机, edPort 端口 (5432), edDatabase
//                     数据库, edUser 用户, cbSslMode 加密 (sslmode: the
//                     default require, verify-ca, verify-full, prefer,
//                     disable), edSslRootCert 根证书 (sslrootcert, the
//                     clinic's own certificate for verify-ca/verify-full)
//   edTestPassword    a password for btnTest only; kept nowhere
//   btnTest           测试连接: connects, looks for the clinic's tables and
//                     says whether the connection is encrypted and the
//                     server's certificate verified
//   btnSave           保存: writes the choice into li.ini
//   btnClose          关闭 (Esc)
//   lblResult         the outcome of the test or the save
// Enter tests a server that has not been tried yet and saves otherwise.
class TfrmDbConnect : public QDialog
{
    Q_OBJECT

public:
    // current: the location open now and where it came from.
    explicit TfrmDbConnect(const clinic::ResolvedLocation& current, QWidget* parent = nullptr);

    // The location the fields describe: OK.db, or the server's URI.
    QString chosenLocation() const;
    QString resultText() const;

private:
    void btnTestClick();
    void btnSaveClick();
    void choiceChanged();
    // The fields from a location (a server's parts, or the file choice).
    void showChoice(const QString& location);

    QLabel* lblCurrent;
    QLabel* lblSource;
    QRadioButton* rbLocalFile;
    QRadioButton* rbServer;
    QLineEdit* edHost;
    QSpinBox* edPort;
    QLineEdit* edDatabase;
    QLineEdit* edUser;
    QComboBox* cbSslMode;
    QLineEdit* edSslRootCert;
    QLineEdit* edTestPassword;
    QPushButton* btnTest;
    QPushButton* btnSave;
    QPushButton* btnClose;
    QLabel* lblResult;
    bool m_environmentSet = false;
    QString m_otherParameters; // the kept location's further parameters, kept as they are
};
