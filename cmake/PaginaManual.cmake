# kq_pagina_manual(<alvo> [NOME <descrição>] [INCLUIR <arquivo.h2m>] [VERSAO <texto>])
# The manual page <alvo>.1 made by help2man from the program's own --help (and its
# --version, unless VERSAO gives the text), so that it lists the options that exist;
# built with everything (target <alvo>-manual) and installed compressed.
include(GNUInstallDirs)
find_program(HELP2MAN help2man)

function(kq_pagina_manual ALVO)
  cmake_parse_arguments(M "" "NOME;INCLUIR;VERSAO" "" ${ARGN})
  if(NOT HELP2MAN)
    message(WARNING "help2man não encontrado: a página de manual ${ALVO}.1 não será gerada "
                    "(scripts/install-deps.sh instala o pacote).")
    return()
  endif()
  set(Pagina ${CMAKE_CURRENT_BINARY_DIR}/${ALVO}.1)
  set(Opcoes --no-info --no-discard-stderr --section=1 --locale=C.UTF-8)
  set(Dependencias ${ALVO})
  if(M_NOME)
    list(APPEND Opcoes "--name=${M_NOME}")
  endif()
  if(M_INCLUIR)
    list(APPEND Opcoes --include=${M_INCLUIR})
    list(APPEND Dependencias ${M_INCLUIR})
  endif()
  if(M_VERSAO)
    list(APPEND Opcoes "--version-string=${M_VERSAO}")
  endif()
  # Started by its bare name, so that a usage line made from the program's own path
  # shows the command as typed, not the build folder.
  add_custom_command(OUTPUT ${Pagina} ${Pagina}.gz
    COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${ALVO}>:$ENV{PATH}"
            ${HELP2MAN} ${Opcoes} --output=${Pagina} ${ALVO}
    COMMAND gzip -9nkf ${Pagina}
    DEPENDS ${Dependencias}
    COMMENT "Gerando a página de manual ${ALVO}.1"
    VERBATIM)
  add_custom_target(${ALVO}-manual ALL DEPENDS ${Pagina} ${Pagina}.gz)
  install(FILES ${Pagina}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
