// The preview of the next take's file name beside "Resulting filename:".

#include "MainWindow.h"

#include "FileNameRule.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The form of a take's name, with a placeholder where the take's two time codes will stand.
QString MainWindow::filenamePreview() const {
    const QString timecodes =
        timecodeInNameCheck->isChecked() ? QStringLiteral("TCBegin_TCEnd_") : QString();
    return ruledFileName(outputFolderEdit->text(), timecodes, takeNameEdit->text(),
                         takeIdSpin->text(), QStringLiteral(".fbx"));
}

void MainWindow::updateResultingFilenameLabel() {
    resultingFilenameLabel->setText(filenamePreview());
}
