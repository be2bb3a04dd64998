# The fuzz build (-DKQ_FUZZ=ON with clang): the readers of what comes from outside,
# each compiled from the few sources it needs with libFuzzer's coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer, so that any undefined step is a crash too.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KQ_FUZZ=ON precisa do clang: -DCMAKE_CXX_COMPILER=clang++")
endif()

find_package(Qt6 REQUIRED COMPONENTS Core)

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

add_subdirectory(src/util)

include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)
# Each target's sources: its own file, then the product's files it reads through.
set(KQ_FONTES_FUZZ_sconf fuzz/FuzzSconf.cpp src/data/ArquivoSCONF.cpp src/data/Crypto.cpp)
set(KQ_FONTES_FUZZ_promocoes fuzz/FuzzPromocoes.cpp src/routines/LeituraPromocao.cpp)
set(KQ_FONTES_FUZZ_status_venda fuzz/FuzzStatusVenda.cpp src/rest/RestResponse.cpp
    src/routines/RespostaVenda.cpp)

foreach(alvo ${KQ_ALVOS_FUZZ})
  list(TRANSFORM KQ_FONTES_FUZZ_${alvo} PREPEND ${PROJECT_SOURCE_DIR}/)
  add_executable(fuzz_${alvo} ${KQ_FONTES_FUZZ_${alvo}})
  target_include_directories(fuzz_${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fuzz_${alvo} PRIVATE kq_util Qt6::Core)
  target_link_options(fuzz_${alvo} PRIVATE -fsanitize=fuzzer)
endforeach()
