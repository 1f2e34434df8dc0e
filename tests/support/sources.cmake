target_sources(tarn_testkit PRIVATE support/ErpStandin.h support/ErpStandin.cpp)
target_sources(tarn_testkit PRIVATE support/LibreOffice.h support/LibreOffice.cpp)
