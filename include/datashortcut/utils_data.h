#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace VrelDataSharing {

/// The tables and folder names that all utilities objects of a manager share. The tables only grow.
struct VrelDataSharingUtilsData {
    std::map<std::uint32_t, std::uint32_t> m_typeSecondaryIds;
    std::map<std::uint32_t, std::uint32_t> m_typePrimaryIds;
    std::map<std::uint32_t, std::uint32_t> m_alignTypePrimaryIds;
    std::map<std::uint32_t, std::uint32_t> m_alignTypeSecondaryIds;
    std::map<std::int32_t, std::wstring> m_typeFolderNames;
    std::map<std::wstring, std::uint32_t> m_alignTypeByClassName;

    const wchar_t* const m_shortcutsFolderName = L"_Shortcuts";
    const wchar_t* const m_alignmentsFolderName = L"Alignments";
    const wchar_t* const m_profilesFolderName = L"Profiles";
    const wchar_t* const m_sampleLineGroupsFolderName = L"SampleLineGroups";
    const wchar_t* const m_surfacesFolderName = L"Surfaces";
    const wchar_t* const m_pipeNetworksFolderName = L"PipeNetworks";
    const wchar_t* const m_pressurePipeNetworksFolderName = L"PressurePipeNetworks";
    const wchar_t* const m_viewframeGroupsFolderName = L"ViewframeGroups";
    const wchar_t* const m_corridorsFolderName = L"Corridors";
    const wchar_t* const m_probeFolderName = L"__dummy__";
    const wchar_t* const m_projectsFolderName = L"Terrova Projects";
};

}  // namespace VrelDataSharing
