/*
 * Fixes the numbers of the alignment subtypes and the strings for survey files, folder keys, class
 * names and XML attributes, so that code using them agrees on one spelling. The strings are views
 * of literals, which live as long as the program, so a copy of a view never dangles. Being inline,
 * each constant is one object across all sources that include it.
 */
#pragma once

#include <cstdint>
#include <string_view>

/// The subtype of an alignment shortcut; `kAlignTypeNone` for every other object.
enum VrelAlignType : std::int32_t {
    // Zero, so a value-initialised subtype means "none". The numbers are written out and the
    // underlying type is fixed, so a new subtype can be added without shifting the others.
    kAlignTypeNone = 0,
    kAlignTypeCenterLine = 1,
    kAlignTypeOffset = 2,
    kAlignTypeCurbReturn = 3,
    kAlignTypeRail = 4,
    kAlignTypeMiscellaneous = 5,
};

// Survey files.
inline constexpr std::wstring_view kPointsGeometryDb = L"PointsGeometry.db";
inline constexpr std::wstring_view kPointsStatusDb = L"PointsStatus.db";
inline constexpr std::wstring_view kSurveySqlite = L"Survey.sqlite";
inline constexpr std::wstring_view kSurveySdxx = L"Survey.sdxx";
// Begins with the whole of kSurveySqlite, so a test for that prefix would accept both files;
// compare complete names.
inline constexpr std::wstring_view kSurveySqliteInfo = L"Survey.sqlite.Info";

// Folder keys.
inline constexpr std::wstring_view kVrelFolderProject = L"VrelFolderProject";
inline constexpr std::wstring_view kVrelFolderTerrovaData = L"VrelFolderTerrovaData";
inline constexpr std::wstring_view kVrelFolderPoints = L"VrelFolderPoints";
inline constexpr std::wstring_view kVrelFolderSurveyDatabase = L"VrelFolderSurveyDatabase";
// This key is a prefix of the five keys that follow, one for each subtype other than
// kAlignTypeNone. A lookup has to match the full key, or "VrelFolderAlignmentsRail" would pass for
// the general folder.
inline constexpr std::wstring_view kVrelFolderAlignments = L"VrelFolderAlignments";
inline constexpr std::wstring_view kVrelFolderAlignmentsCenterLine = L"VrelFolderAlignmentsCenterLine";
inline constexpr std::wstring_view kVrelFolderAlignmentsMiscellaneous = L"VrelFolderAlignmentsMiscellaneous";
inline constexpr std::wstring_view kVrelFolderAlignmentsOffset = L"VrelFolderAlignmentsOffset";
inline constexpr std::wstring_view kVrelFolderAlignmentsCurbReturn = L"VrelFolderAlignmentsCurbReturn";
inline constexpr std::wstring_view kVrelFolderAlignmentsRail = L"VrelFolderAlignmentsRail";
inline constexpr std::wstring_view kVrelFolderProfiles = L"VrelFolderProfiles";
inline constexpr std::wstring_view kVrelFolderSurfaces = L"VrelFolderSurfaces";
inline constexpr std::wstring_view kVrelFolderPipeNetworks = L"VrelFolderPipeNetworks";
inline constexpr std::wstring_view kVrelFolderPressurePipeNetworks = L"VrelFolderPressurePipeNetworks";
inline constexpr std::wstring_view kVrelFolderViewFrameGroups = L"VrelFolderViewFrameGroups";
inline constexpr std::wstring_view kVrelFolderCorridors = L"VrelFolderCorridors";
inline constexpr std::wstring_view kVrelFolderSampleLineGroups = L"VrelFolderSampleLineGroups";

// The class names of the shared object types.
inline constexpr std::wstring_view kVrelDbAlignment = L"VrelDbAlignment";
// Four subtypes have a class name of their own. There is none for centre lines, while the plain
// "VrelDbAlignment" above is a prefix of all four.
inline constexpr std::wstring_view kVrelDbAlignmentMisc = L"VrelDbAlignmentMisc";
inline constexpr std::wstring_view kVrelDbAlignmentOffset = L"VrelDbAlignmentOffset";
inline constexpr std::wstring_view kVrelDbAlignmentCurbReturn = L"VrelDbAlignmentCurbReturn";
inline constexpr std::wstring_view kVrelDbAlignmentRail = L"VrelDbAlignmentRail";
inline constexpr std::wstring_view kVrelDbVAlignment = L"VrelDbVAlignment";
inline constexpr std::wstring_view kVrelDbSurfaceTin = L"VrelDbSurfaceTin";
inline constexpr std::wstring_view kVrelDbSurfaceGrid = L"VrelDbSurfaceGrid";
inline constexpr std::wstring_view kVrelDbNetwork = L"VrelDbNetwork";
inline constexpr std::wstring_view kVrelDbPressurePipeNetwork = L"VrelDbPressurePipeNetwork";
inline constexpr std::wstring_view kVrelDbViewFrameGroup = L"VrelDbViewFrameGroup";
inline constexpr std::wstring_view kVrelDbCorridor = L"VrelDbCorridor";
inline constexpr std::wstring_view kVrelDbSampleLineGroup = L"VrelDbSampleLineGroup";

// XML attribute names.
inline constexpr std::wstring_view kDescription = L"Description";
inline constexpr std::wstring_view kTypeTag = L"TypeTag";
inline constexpr std::wstring_view kVrelVisibility = L"VrelVisibility";
inline constexpr std::wstring_view kVrelFormat = L"VrelFormat";
inline constexpr std::wstring_view kVrelInternalId = L"VrelInternalId";
inline constexpr std::wstring_view kVrelObjectHandle = L"VrelObjectHandle";
// A separate attribute from kVrelVisibility. XML names are matched letter by letter, so changing
// the spelling would stop it from matching files that hold this one.
inline constexpr std::wstring_view kVrelVisable = L"VrelVisable";
inline constexpr std::wstring_view kVrelSourceDrawing = L"VrelSourceDrawing";
inline constexpr std::wstring_view kVrelObjectParentXMLFile = L"VrelObjectParentXMLFile";
