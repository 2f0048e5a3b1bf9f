// The test is that this links: another module can derive from, construct and destroy each class that it is
// meant to.

#include "datashortcut/alignment_ops.h"
#include "datashortcut/corridor_creation.h"
#include "datashortcut/corridor_ops.h"
#include "datashortcut/fixer.h"
#include "datashortcut/folder_wrappers.h"
#include "datashortcut/manager.h"
#include "datashortcut/manager_impl.h"
#include "datashortcut/object_creator.h"
#include "datashortcut/pipe_network_ops.h"
#include "datashortcut/pressure_pipe_network_ops.h"
#include "datashortcut/profile_ops.h"
#include "datashortcut/sample_line_ops.h"
#include "datashortcut/surface_ops.h"
#include "datashortcut/validator.h"
#include "datashortcut/view_frame_group_ops.h"

using namespace VrelDataSharing;

namespace {

// The arguments are taken by value, so `nullptr` arrives as a `std::nullptr_t` and still converts
// to whatever pointer the constructor wants. The control block remembers Subclass, so dropping the
// `shared_ptr<void>` runs the complete destructor without needing a virtual one in Base.
template <class Base, class... Arguments>
std::shared_ptr<void> derive(Arguments... arguments) {
    // Inherited constructors keep the access they have in Base, so a protected one that takes
    // arguments does not compile here. Neither does a Base that is final or still has a pure
    // virtual function.
    struct Subclass : Base {
        using Base::Base;
    };
    return std::make_shared<Subclass>(arguments...);
}

}  // namespace

// External linkage makes the compiler emit this function although nothing in this file calls it,
// so its references to the constructors reach the linker.
std::vector<std::shared_ptr<void>> oneOfEach(const std::shared_ptr<VrelDataSharingUtils>& utils) {
    // `utils` is passed on as a copy of the shared pointer, so the manager derived here shares
    // ownership with the caller.
    return {
        derive<DataShortcutAPIException>(0),
        derive<VrelDataSharingManagerContextual>(),
        derive<VrelDataObjectFilerContextual>(),
        derive<VrelDataObjectValidatorContextual>(),
        derive<VrelDataReferenceFixerContextual>(),
        derive<VrelDataSharingUtils>(nullptr),
        derive<VrelDataSharingManagerImpl>(nullptr, utils),
        derive<VrelDataObjectCreator>(nullptr, nullptr),
        derive<VrelDataObjectFiler>(),
        derive<VrelDataObjectValidator>(),
        derive<VrelDataReferenceFixer>(nullptr),
        derive<ShortcutFolderKeepBoth>(),
        derive<ShortcutFolderMergeSameName>(),
        derive<VrelDataShortcutFolderWrapperImp>(nullptr),
        derive<VrelObjectFolderWrapperImp>(ZkDbObjectId()),
        derive<VrelAlignmentOps>(),
        derive<VrelCorridorOps>(),
        derive<VrelPipeNetworkOps>(),
        derive<VrelPressurePipeNetworkOps>(),
        derive<VrelProfileOps>(),
        derive<VrelSampleLineOps>(),
        derive<VrelSurfaceOps>(),
        derive<VrelViewFrameGroupOps>(),
        derive<VrelRefCorridorCreateProvider>(nullptr, nullptr),
        derive<VrelCorridorCreationContext>(),
    };
}
