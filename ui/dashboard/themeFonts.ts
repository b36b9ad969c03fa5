// The weights the dashboard's theme asks for beyond the shared set in foundation/ui/fonts:
// light body text (Inter 300) and the full Space Grotesk range of the display texts.
// Bundled like the others, never fetched.
import '@fontsource/inter/latin-300.css';
import '@fontsource/space-grotesk/latin-300.css';
import '@fontsource/space-grotesk/latin-400.css';
import '@fontsource/space-grotesk/latin-600.css';
