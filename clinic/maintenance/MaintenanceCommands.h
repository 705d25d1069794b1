#pragma once

#include "clinic/maintenance/AutoBackup.h"

#include <QDateTime>
#include <QString>

class QWidget;

// The commands of the menu "数据维护" and the automatic backup after the
// login, on the clinic database of the data module (TDM). The work is done
// by the operations in BackupOps and AutoBackup; these only ask, show
// progress and report. Every box and file dialog goes through Messages.

// "备份数据库…": a file dialog for the copy (proposing a name in the folder
// "backup" that the rotation of the automatic copies leaves alone), then an
// online backup with a progress bar.
void BackupDatabaseCommand(QWidget* parent);

// "恢复数据库…" (the administrator only): a file dialog for the backup; the backup is checked and set
// beside the current database; the user confirms. Refused while another
// copy of Mazurel uses the file. All windows are closed and the data
// module's connection with them before the database is replaced. True when
// the database was replaced: the user must then log in again.
bool RestoreDatabaseCommand(QWidget* parent, const QDateTime& now = QDateTime::currentDateTime());

// "检查数据库": the integrity and table checks, with what the file holds.
void CheckDatabaseCommand(QWidget* parent);

// The automatic backup at the first login of a day. A failure is reported
// in one message box and the user works on. When the copy failed because
// the database itself is damaged, the box says so and offers to restore
// the newest backup that passes its check (as "恢复数据库…" does; to the
// administrator only, others are told to call the administrator); true when
// the database was replaced: the user must then log in again.
// A server clinic is backed up only on the workstation named for it. Then,
// on every workstation, a reminder when the newest backup is older than two
// days. workstation: this computer's name.
bool RunAutomaticBackup(QWidget* parent, const QDateTime& now = QDateTime::currentDateTime(),
    const QString& workstation = clinic::thisWorkstationName());

// "由本机每日备份" (the administrator only): names this workstation as the
// one that takes a server clinic's daily backup.
void TakeDailyBackupHereCommand(QWidget* parent, const QString& workstation = clinic::thisWorkstationName());
