# AUTOMOC hands moc the compiler's own include folders as well (the standard
# library's among them), and moc then reads the whole standard library behind
# every include: seconds per file where our headers and Qt's take a fraction of
# one, for the same output. Every AUTOMOC target of the project runs moc through
# a small script that leaves those folders out.

get_target_property(moc_program Qt6::moc LOCATION)
string(REPLACE ";" " " moc_skip "${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc.sh.in ${CMAKE_BINARY_DIR}/moc.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)

# Points AUTOMOC of every target in the folder and below at the script; the top
# level calls it once every target exists.
function(quz_use_moc_script dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc.sh)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        quz_use_moc_script(${subdir})
    endforeach()
endfunction()
