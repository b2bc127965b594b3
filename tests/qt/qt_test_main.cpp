// Runs the Qt front end's tests inside one QApplication, on the offscreen platform unless the
// environment names another, with a user configuration folder of their own that starts empty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char config[] = "/tmp/qvn-qt-config-XXXXXX";
  if (::mkdtemp(config) == nullptr) return 2;
  ::setenv("XDG_CONFIG_HOME", config, 1);
  QApplication app(argc, argv);
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
    QApplication::setStyle(style);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(config);
  return status;
}
