# Compiles JUCE modules once into static libraries that every target links.
#
# JUCE's module targets are INTERFACE libraries that add their sources to each consumer, so linking them
# straight into several targets compiles every module again per target. Here each module's sources are
# compiled into one library, and its definitions, include folders and system libraries are passed on.

function(vant_add_juce_module_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;LINK;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden)
    target_compile_features(${name} PUBLIC cxx_std_17)
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    foreach(module IN LISTS ARG_MODULES)
        get_target_property(sources juce::${module} INTERFACE_SOURCES)
        get_target_property(defs juce::${module} INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(incs juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(libs juce::${module} INTERFACE_LINK_LIBRARIES)
        target_sources(${name} PRIVATE ${sources})
        target_compile_definitions(${name} PUBLIC ${defs})
        target_include_directories(${name} SYSTEM PUBLIC ${incs})
        foreach(lib IN LISTS libs)
            # Other JUCE modules come from their own library; the web-browser packages are not used.
            if(lib MATCHES "^(juce::)?juce_[a-z_]+$" AND NOT lib STREQUAL "juce::juce_atomic_wrapper")
                continue()
            endif()
            if(lib MATCHES "pkgconfig_juce_gui_extra")
                continue()
            endif()
            target_link_libraries(${name} PUBLIC ${lib})
        endforeach()
    endforeach()
endfunction()
