// The hub's pictures: its logo is the tab's own, the tool cards' images ship with the hub.
import { settings } from '../foundation/platform';
import compareToolImage from './media/compare-tool.svg';
import snapToolImage from './media/snap-tool.svg';
import understandToolImage from './media/understand-tool.svg';

export const hubPictures = {
  hubLogo: settings.pictures.vizoraLogo,
  snapTool: snapToolImage,
  compareTool: compareToolImage,
  understandTool: understandToolImage,
} as const;
