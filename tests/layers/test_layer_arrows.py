"""tools/layer_arrows.py: the tree's arrows are all allowed, and one that points up fails."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "tools", "layer_arrows.py")


def arrows(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)


class LayerArrows(unittest.TestCase):
    def test_the_tree_has_only_allowed_arrows(self):
        result = arrows(ROOT)
        print(result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("forms", result.stdout)

    def test_an_arrow_that_points_up_fails(self):
        cases = [
            ("util/Folders.cpp", "app/GlobalModule.h"),
            ("net/Transfer.cpp", "platform/core/inet/http_transfer.h"),
            ("platform/core/window/a.cpp", "forms/FormGame.h"),
            ("platform/gtk/b.cpp", "platform/headless/headless_driver.h"),
            ("browser/c.cpp", "forms/FormThirdLogin.h"),
        ]
        for path, include in cases:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, "cmake"))
                shutil.copy(os.path.join(ROOT, "cmake", "Layers.cmake"), os.path.join(root, "cmake"))
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as f:
                    f.write('#include "%s"\n' % include)
                result = arrows(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("NOT ALLOWED\n    %s -> %s" % (path, include), result.stdout)


if __name__ == "__main__":
    unittest.main()
