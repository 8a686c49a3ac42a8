/*
 * Builds the step that writes the programmer files after a build. The returned closure fills one
 * burn request from the build inputs, the chip configuration and the project settings. It then
 * writes the QXW files, and after that the writer file from their result.
 */
#include "ide/build/burn_step.h"

#include "translator/burnfile/ide_burn_files.h"

namespace qx {

std::function<Status(const BuildInputs&)> MakeBurnFileStep(const CProject& project, const ChipCfg& cfg, Host& host,
                                                         burn::BurnEnvironment env) {
    // project and host are captured by reference and must outlive the step; cfg and env are held
    // by value inside it.
    return [&project, cfg, &host, env = std::move(env)](const BuildInputs& in) {
        burn::IdeBurnRequest request;
        request.outputFolder = in.projectDir / "output";
        request.projectName = in.projectName;
        request.createQxw = cfg.createQXW == 1;
        request.suffix = cfg.writerFileSuffix;
        request.readOnly = cfg.readOnly == 1;
        request.fileModifiable = project.Settings().burnFileModifiable;
        request.showChipName = project.Settings().showChipName;
        auto qxw = burn::WriteQxwFiles(project.Device(), request, host);
        // A failed QXW write ends the step before the writer file is attempted.
        if (!qxw) return qxw.status();
        auto writer = burn::WriteIdeWriterFile(project.Device(), *qxw, request, env, host);
        return writer ? Status::Ok() : writer.status();
    };
}

}  // namespace qx
